#include "Chatter.h"

#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler QtHandler = nullptr;

bool IsChatter(QtMsgType Type, const QString &Message)
{
    // Qt makes the missing directory itself and goes on: a notice, though Qt sends it as a
    // warning.
    return Type == QtDebugMsg || Type == QtInfoMsg ||
           (Type == QtWarningMsg &&
            Message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")));
}

void Filter(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
{
    if (!IsChatter(Type, Message))
        QtHandler(Type, Context, Message);
}

} // namespace

void KeepChatterBack()
{
    if (qEnvironmentVariable("SORVANE_DEBUG") == QStringLiteral("1"))
        return;
    QtHandler = qInstallMessageHandler(Filter);
}
