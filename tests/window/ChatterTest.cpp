// What stays off standard error: at a normal start Qt's reports of how it set itself up are
// kept back while warnings and errors go out; with SORVANE_DEBUG=1 everything goes out. A child
// of the test says one message of each sort, and the test reads the child's standard error.
#include "Chatter.h"

#include <QProcess>
#include <QtTest>

class ChatterTest : public QObject
{
    Q_OBJECT

private slots:
    void OnlyWarningsAndErrorsUnlessDebugging_data();
    void OnlyWarningsAndErrorsUnlessDebugging();
};

// In the child: the filter, then the messages.
static int Speak()
{
    KeepChatterBack();
    qInfo("Sandboxing disabled by user.");
    qDebug("a debugging line");
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-test'");
    qWarning("a warning");
    qCritical("an error");
    return 0;
}

void ChatterTest::OnlyWarningsAndErrorsUnlessDebugging_data()
{
    QTest::addColumn<QString>("Debug"); // SORVANE_DEBUG, unset when empty
    QTest::addColumn<QStringList>("Said");
    const QStringList Faults = {"a warning", "an error"};
    QTest::newRow("normal start") << QString() << Faults;
    QTest::newRow("debugging") << "1"
                               << QStringList{"Sandboxing disabled by user.", "a debugging line",
                                              "QStandardPaths: XDG_RUNTIME_DIR not set, "
                                              "defaulting to '/tmp/runtime-test'",
                                              "a warning", "an error"};
    QTest::newRow("another value") << "0" << Faults;
}

void ChatterTest::OnlyWarningsAndErrorsUnlessDebugging()
{
    QFETCH(QString, Debug);
    QFETCH(QStringList, Said);
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.remove(QStringLiteral("SORVANE_DEBUG"));
    if (!Debug.isEmpty())
        Environment.insert(QStringLiteral("SORVANE_DEBUG"), Debug);
    Environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{message}"));
    Environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
    QProcess Child;
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--speak")});
    QVERIFY(Child.waitForFinished(30000));
    QCOMPARE(Child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(Child.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts),
             Said);
}

int main(int argc, char *argv[])
{
    if (argc == 2 && QByteArrayView(argv[1]) == "--speak")
        return Speak();
    QCoreApplication Application(argc, argv);
    ChatterTest Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "ChatterTest.moc"
