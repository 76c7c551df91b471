#include "WebBrowser.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace {

const QEvent::Type StartHelperEvent = QEvent::Type(QEvent::registerEventType());

// How long a helper told to quit may take to end before it is killed.
constexpr int QuitWaitMs = 500;

template <typename T> constexpr std::size_t KindOf = TPageLoaderMessage(T{}).index();

// The id that an answer names, or nothing for a message that answers no request.
std::optional<TRequestId> AnswerId(const TPageLoaderMessage &Message)
{
    return std::visit(
        [](const auto &M) -> std::optional<TRequestId> {
            using T = std::decay_t<decltype(M)>;
            if constexpr (std::is_same_v<T, TLoadEnd> || std::is_same_v<T, TBody> ||
                          std::is_same_v<T, TConsentAnswer> || std::is_same_v<T, TRendered>)
                return M.Id;
            else
                return std::nullopt;
        },
        Message);
}

// Hands the answer for Id to its caller, who is waiting no more.
template <typename TDone, typename... TArgs>
void Answer(std::map<TRequestId, TDone> &Callers, TRequestId Id, TArgs &&...Args)
{
    auto Caller = Callers.extract(Id);
    if (!Caller.empty())
        Caller.mapped()(std::forward<TArgs>(Args)...);
}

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
        const auto Overdue = [](const auto &Owed) { return Owed.second.Due <= TClock::now(); };
        if (std::any_of(FOwed.begin(), FOwed.end(), Overdue))
            EndHelper(QStringLiteral("The page loader did not answer within %1 s")
                          .arg(AnswerTimeoutMs / 1000.0));
        else
            ArmAnswerTimer();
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
    FHelper->start(HelperProgram.isEmpty() ? HelperPath() : HelperProgram, {});
}

void TWebBrowser::Navigate(const QString &URL)
{
    if (!QUrl(URL).isValid())
        throw std::runtime_error("Not a valid address: " + URL.toStdString());
    if (OwesTheSearch())
        EndHelper(QStringLiteral("A new search replaced the page loader, which still owed an "
                                 "answer"));
    FWantedLoad = SendRequest(TNavigate{FLastId + 1, URL.toStdString()}, URL.toStdString());
    FNavigated = true;
}

void TWebBrowser::RequestBodyOuterHTML(TBodyDone Done)
{
    if (!FNavigated)
        throw std::runtime_error("The web browser holds no document");
    FBodyCallers[SendRequest(TRequestBody{FLastId + 1})] = std::move(Done);
}

void TWebBrowser::RejectConsent(TConsentDone Done)
{
    FConsentCallers[SendRequest(TRejectConsent{FLastId + 1})] = std::move(Done);
}

void TWebBrowser::Render(const QString &URL, bool Phone, TRenderDone Done)
{
    FRenderCallers[SendRequest(TRender{FLastId + 1, URL.toStdString(), Phone}, URL.toStdString())] =
        std::move(Done);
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

// Message carries the next id; the answer it is owed goes into the books before the helper
// is started, so that a helper that cannot start answers it as failed.
TRequestId TWebBrowser::SendRequest(auto Message, std::string URL)
{
    using TAnswer = std::conditional_t<
        std::is_same_v<decltype(Message), TNavigate>, TLoadEnd,
        std::conditional_t<std::is_same_v<decltype(Message), TRequestBody>, TBody,
                           std::conditional_t<std::is_same_v<decltype(Message), TRejectConsent>,
                                              TConsentAnswer, TRendered>>>;
    const std::string Bytes = EncodeMessage(Message);
    FLastId = Message.Id;
    FOwed[Message.Id] = {KindOf<TAnswer>, std::move(URL),
                         TClock::now() + std::chrono::milliseconds(AnswerTimeoutMs)};
    if (!FHelper)
        StartHelper();
    if (FHelper) {
        ArmAnswerTimer();
        FHelper->write(Bytes.data(), qint64(Bytes.size()));
    }
    return Message.Id;
}

void TWebBrowser::Send(const TPageLoaderMessage &Message)
{
    const std::string Bytes = EncodeMessage(Message);
    FHelper->write(Bytes.data(), qint64(Bytes.size()));
}

// Renders are not the search's: a search never waits for them.
bool TWebBrowser::OwesTheSearch() const
{
    return std::any_of(FOwed.begin(), FOwed.end(),
                       [](const auto &Owed) { return Owed.second.Kind != KindOf<TRendered>; });
}

void TWebBrowser::ArmAnswerTimer()
{
    if (FOwed.empty()) {
        FAnswerTimer.stop();
        return;
    }
    const auto Earliest =
        std::min_element(FOwed.begin(), FOwed.end(), [](const auto &A, const auto &B) {
            return A.second.Due < B.second.Due;
        });
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Earliest->second.Due -
                                                                   TClock::now());
    FAnswerTimer.start(int(std::max<std::chrono::milliseconds::rep>(Left.count(), 0)));
}

void TWebBrowser::ReadHelper()
{
    const QByteArray Bytes = FHelper->readAllStandardOutput();
    FReader.Append(std::string_view(Bytes.constData(), std::size_t(Bytes.size())));
    try {
        while (std::optional<TPageLoaderMessage> Message = FReader.Next())
            Received(std::move(*Message));
    } catch (const TProtocolError &Error) {
        // Before its Hello, another version means a helper of another build; after it, the
        // stream has gone wrong.
        const auto *Version = dynamic_cast<const TProtocolVersionError *>(&Error);
        if (Version && !FHelperReady)
            EndHelper(QStringLiteral("The page loader speaks protocol version %1 and the window "
                                     "version %2; both must come from the same installation")
                          .arg(Version->Spoken)
                          .arg(Version->Expected));
        else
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
    const std::optional<TRequestId> Id = AnswerId(Message);
    if (!Id)
        throw TProtocolError("A message that only the window sends");
    const auto Owed = FOwed.find(*Id);
    if (Owed == FOwed.end())
        return; // the load of a page that navigated by itself, after its own end
    if (Owed->second.Kind != Message.index())
        throw TProtocolError("An answer of another kind than its request's");
    FOwed.erase(Owed);
    if (const auto *Consent = std::get_if<TConsentAnswer>(&Message); Consent && Consent->Found) {
        // The press navigates, and its end is the one the handlers wait for next.
        FOwed[*Id] = {KindOf<TLoadEnd>, {},
                      TClock::now() + std::chrono::milliseconds(AnswerTimeoutMs)};
        FWantedLoad = *Id;
    }
    ArmAnswerTimer();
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
        // A navigation since it was asked for has made it nobody's.
        if (FWantedLoad != End->Id)
            return;
        FWantedLoad.reset();
        FLastLoad = *End;
        if (End->Failed)
            emit NavigateError(QString::fromStdString(End->FinalURL));
        else
            emit NavigateComplete2();
    } else if (const auto *Body = std::get_if<TBody>(&Message)) {
        if (Body->HTML)
            Answer(FBodyCallers, Body->Id, QString::fromStdString(*Body->HTML), QString());
        else
            Answer(FBodyCallers, Body->Id, QVariant(), QString::fromStdString(Body->Problem));
    } else if (const auto *Consent = std::get_if<TConsentAnswer>(&Message)) {
        Answer(FConsentCallers, Consent->Id, Consent->Found);
    } else if (const auto *Rendered = std::get_if<TRendered>(&Message)) {
        Answer(FRenderCallers, Rendered->Id, *Rendered);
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
    std::vector<TPageLoaderMessage> Failures;
    for (const auto &[Id, Owed] : FOwed) {
        if (Owed.Kind == KindOf<TLoadEnd>)
            Failures.push_back(TLoadEnd{Id, true, Owed.URL, 0, {}, Why});
        else if (Owed.Kind == KindOf<TBody>)
            Failures.push_back(TBody{Id, std::nullopt, Why});
        else if (Owed.Kind == KindOf<TConsentAnswer>)
            Failures.push_back(TConsentAnswer{Id, false});
        else
            Failures.push_back(TRendered{Id, Owed.URL, 0, std::nullopt, false,
                                         TRenderFailure::HelperNotRunning, Why});
    }
    for (TPageLoaderMessage &Failure : Failures)
        Received(std::move(Failure));
}

TWebBrowser *PageLoaderOf(const QWidget &Window)
{
    return Window.parentWidget() ? Window.parentWidget()->findChild<TWebBrowser *>() : nullptr;
}
