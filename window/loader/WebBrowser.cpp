#include "WebBrowser.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace {

const QEvent::Type StartHelperEvent = QEvent::Type(QEvent::registerEventType());

// How long a helper told to quit may take to end before it is killed.
constexpr int QuitWaitMs = 500;

QString HelperPath()
{
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/" SORVANE_PAGELOADER_FROM_BINDIR "/sorvane-pageloader");
}

} // namespace

TWebBrowser::TWebBrowser(QWidget *parent) : QWidget(parent)
{
    FAnswerTimer.setSingleShot(true);
    connect(&FAnswerTimer, &QTimer::timeout, this, [this] {
        EndHelper(QStringLiteral("The page loader did not answer within %1 s")
                      .arg(AnswerTimeoutMs / 1000.0));
    });
}

TWebBrowser::~TWebBrowser()
{
    if (!FHelper)
        return;
    FHelper->disconnect(this);
    Send(TQuit{});
    FHelper->closeWriteChannel();
    if (!FHelper->waitForFinished(QuitWaitMs)) {
        FHelper->kill();
        FHelper->waitForFinished();
    }
}

qint64 TWebBrowser::HelperProcessId() const
{
    return FHelper ? FHelper->processId() : 0;
}

void TWebBrowser::showEvent(QShowEvent *Event)
{
    // Behind everything that the window's first appearance needs.
    if (!FStartPosted && !FHelper) {
        FStartPosted = true;
        QCoreApplication::postEvent(this, new QEvent(StartHelperEvent), Qt::LowEventPriority);
    }
    QWidget::showEvent(Event);
}

void TWebBrowser::customEvent(QEvent *Event)
{
    if (Event->type() == StartHelperEvent && !FHelper)
        StartHelper();
}

void TWebBrowser::StartHelper()
{
    FHelper = std::make_unique<QProcess>();
    FHelper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const pid_t Window = getpid();
    FHelper->setChildProcessModifier([Window] {
        // The helper also ends when the window cannot tell it to: killed or crashed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != Window)
            _exit(1);
    });
    connect(FHelper.get(), &QProcess::readyReadStandardOutput, this, &TWebBrowser::ReadHelper);
    connect(FHelper.get(), &QProcess::finished, this,
            [this](int Code, QProcess::ExitStatus Status) {
                EndHelper(Status == QProcess::CrashExit
                              ? QStringLiteral("The page loader stopped: it crashed or was killed")
                              : QStringLiteral("The page loader ended with status %1").arg(Code));
            });
    connect(FHelper.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart)
            EndHelper(QStringLiteral("The page loader could not be started: ") +
                      FHelper->errorString());
    });
    FReader = TMessageReader();
    FHelperReady = false;
    FHelper->start(HelperPath(), {});
}

void TWebBrowser::Navigate(const QString &URL)
{
    if (!QUrl(URL).isValid())
        throw std::runtime_error("Not a valid address: " + URL.toStdString());
    SendRequest(TNavigate{URL.toStdString()});
    FNavigated = true;
}

void TWebBrowser::RequestBodyOuterHTML(TBodyDone Done)
{
    if (!FNavigated)
        throw std::runtime_error("The web browser holds no document");
    SendRequest(TRequestBody{});
    FBodyCallers.push_back(std::move(Done));
}

void TWebBrowser::RejectConsent(TConsentDone Done)
{
    SendRequest(TRejectConsent{});
    FConsentCallers.push_back(std::move(Done));
}

void TWebBrowser::ShowPage()
{
    if (FHelper)
        Send(TShowPage{});
}

void TWebBrowser::HidePage()
{
    if (FHelper)
        Send(THidePage{});
}

void TWebBrowser::SendRequest(const TPageLoaderMessage &Message)
{
    const std::string Bytes = EncodeMessage(Message);
    if (const auto *Navigation = std::get_if<TNavigate>(&Message)) {
        FLoadAwaited = true;
        FAwaitedURL = Navigation->URL;
    } else if (std::holds_alternative<TRequestBody>(Message)) {
        ++FBodiesAwaited;
    } else if (std::holds_alternative<TRejectConsent>(Message)) {
        ++FConsentsAwaited;
    }
    if (!FHelper)
        StartHelper();
    if (!FHelper)
        return; // it could not start, and EndHelper has answered for it
    if (!FAnswerTimer.isActive())
        FAnswerTimer.start(AnswerTimeoutMs);
    FHelper->write(Bytes.data(), qint64(Bytes.size()));
}

void TWebBrowser::Send(const TPageLoaderMessage &Message)
{
    const std::string Bytes = EncodeMessage(Message);
    FHelper->write(Bytes.data(), qint64(Bytes.size()));
}

void TWebBrowser::ReadHelper()
{
    const QByteArray Bytes = FHelper->readAllStandardOutput();
    FReader.Append(std::string_view(Bytes.constData(), std::size_t(Bytes.size())));
    try {
        while (std::optional<TPageLoaderMessage> Message = FReader.Next())
            Received(std::move(*Message));
    } catch (const TProtocolError &Error) {
        EndHelper(QStringLiteral("The page loader sent a malformed message: ") +
                  QString::fromStdString(Error.what()));
    }
}

// Keeps the books of what the helper still owes; the message itself waits for its own turn.
void TWebBrowser::Received(TPageLoaderMessage Message)
{
    if (std::holds_alternative<THello>(Message)) {
        FHelperReady = true;
        return;
    }
    if (std::holds_alternative<TLoadEnd>(Message)) {
        FLoadAwaited = false; // whichever load it was: any end counts, as for the handlers
    } else if (std::holds_alternative<TBody>(Message)) {
        if (FBodiesAwaited == 0)
            throw TProtocolError("A body that was not asked for");
        --FBodiesAwaited;
    } else if (std::holds_alternative<TConsentAnswer>(Message)) {
        if (FConsentsAwaited == 0)
            throw TProtocolError("A consent answer that was not asked for");
        --FConsentsAwaited;
    } else {
        throw TProtocolError("A message that only the window sends");
    }
    if (FLoadAwaited || FBodiesAwaited > 0 || FConsentsAwaited > 0)
        FAnswerTimer.start(AnswerTimeoutMs);
    else
        FAnswerTimer.stop();
    FInbox.push_back(std::move(Message));
    if (!FDeliveryPosted) {
        FDeliveryPosted = true;
        QMetaObject::invokeMethod(this, &TWebBrowser::Deliver, Qt::QueuedConnection);
    }
}

// One message per event-loop turn: a handler that waits inside a delivery still gets the
// rest in its own loop.
void TWebBrowser::Deliver()
{
    FDeliveryPosted = false;
    if (FInbox.empty())
        return;
    const TPageLoaderMessage Message = std::move(FInbox.front());
    FInbox.pop_front();
    if (!FInbox.empty()) {
        FDeliveryPosted = true;
        QMetaObject::invokeMethod(this, &TWebBrowser::Deliver, Qt::QueuedConnection);
    }
    // Nothing of this object is touched after the call out: the handler may delete it.
    if (const auto *End = std::get_if<TLoadEnd>(&Message)) {
        FLastLoad = *End;
        if (End->Failed)
            emit NavigateError(QString::fromStdString(End->FinalURL));
        else
            emit NavigateComplete2();
    } else if (const auto *Body = std::get_if<TBody>(&Message)) {
        const TBodyDone Done = std::move(FBodyCallers.front());
        FBodyCallers.pop_front();
        if (Body->HTML)
            Done(QString::fromStdString(*Body->HTML), QString());
        else
            Done(QVariant(), QString::fromStdString(Body->Problem));
    } else if (const auto *Consent = std::get_if<TConsentAnswer>(&Message)) {
        const TConsentDone Done = std::move(FConsentCallers.front());
        FConsentCallers.pop_front();
        Done(Consent->Found);
    }
}

void TWebBrowser::EndHelper(const QString &Reason)
{
    FAnswerTimer.stop();
    if (FHelper) {
        FHelper->disconnect(this);
        // It may be this helper's own signal that ends it.
        QProcess *Helper = FHelper.release();
        if (Helper->state() != QProcess::NotRunning) {
            Helper->kill();
            Helper->waitForFinished(1000);
        }
        Helper->deleteLater();
    }
    FHelperReady = false;
    // What it owed is answered as failed, in the order it was asked.
    const std::string Why = Reason.toStdString();
    std::vector<TPageLoaderMessage> Owed;
    if (FLoadAwaited)
        Owed.push_back(TLoadEnd{true, FAwaitedURL, 0, {}, Why});
    Owed.insert(Owed.end(), std::size_t(FBodiesAwaited), TBody{std::nullopt, Why});
    Owed.insert(Owed.end(), std::size_t(FConsentsAwaited), TConsentAnswer{false});
    for (TPageLoaderMessage &Message : Owed)
        Received(std::move(Message));
}
