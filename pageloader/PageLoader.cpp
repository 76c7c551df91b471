#include "PageLoader.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Loaded in turn at start, so that the first search finds the browser as warm as later ones
// do: a blank page starts the browser's page process; a page on port 1, a port that the
// browser refuses to connect to without trying, sets up its network stack.
const QUrl WarmUpURLs[] = {QUrl(QStringLiteral("about:blank")),
                           QUrl(QStringLiteral("http://127.0.0.1:1/"))};

// Chromium's net::ERR_ABORTED.
constexpr int NetErrorAborted = -3;

// A result page's script never reaches the user: its dialogs would open from a page nobody
// sees and hold the load that the search waits for.
class TSilentPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {}
};

// Tells a missing body from a null value, which the search reports differently.
const QString BodyScript = QStringLiteral(
    "(function () { var b = document.body; return b ? [true, b.outerHTML] : [false]; })()");

// Refuses cookie consent as a user would press "Reject all": on the consent page, the form
// that posts to /save with set_eom "true"; over a result page, the dialog's reject button.
const QString RejectConsentScript = QStringLiteral(R"((function () {
  for (const f of document.forms) {
    const eom = f.querySelector('input[type="hidden"][name="set_eom"]');
    if (f.method !== 'post' || new URL(f.action, location.href).pathname !== '/save' ||
        !eom || eom.value !== 'true')
      continue;
    const button = f.querySelector('button, input[type="submit"]');
    if (button)
      button.click();
    else
      f.submit();
    return true;
  }
  const button = document.querySelector('#W0wltc');
  if (!button)
    return false;
  button.click();
  return true;
})())");

} // namespace

std::optional<QString> TPageLoader::BrowserRefusal()
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
            .split(u' ', Qt::SkipEmptyParts)
            .contains(QStringLiteral("--no-sandbox")))
        return std::nullopt;
    return QStringLiteral(
        "the browser cannot run as root with its sandbox; start Sorvane as a normal user");
}

TPageLoader::TPageLoader(int Input, int Output)
    : FInput(Input), FOutput(Output),
      FInputNotifier(new QSocketNotifier(Input, QSocketNotifier::Read, this)),
      FRefusal(BrowserRefusal())
{
    fcntl(FInput, F_SETFL, fcntl(FInput, F_GETFL) | O_NONBLOCK);
    connect(FInputNotifier, &QSocketNotifier::activated, this, &TPageLoader::ReadInput);
    if (FRefusal) {
        Send(THello{});
        return;
    }
    FProfile = std::make_unique<QWebEngineProfile>(); // no storage name: off the record
    FPage = std::make_unique<TSilentPage>(FProfile.get());
    connect(FPage.get(), &QWebEnginePage::loadingChanged, this, &TPageLoader::LoadingChanged);
    FPage->load(WarmUpURLs[0]);
}

TPageLoader::~TPageLoader() = default;

void TPageLoader::ReadInput()
{
    char Buffer[65536];
    for (;;) {
        const ssize_t Read = read(FInput, Buffer, sizeof Buffer);
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read < 0 && errno == EAGAIN)
            break;
        if (Read <= 0) {
            // The window has gone, or closed our input to say so.
            FInputNotifier->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        FReader.Append(std::string_view(Buffer, std::size_t(Read)));
    }
    try {
        while (const std::optional<TPageLoaderMessage> Message = FReader.Next())
            Handle(*Message);
    } catch (const TProtocolError &Error) {
        std::fprintf(stderr, "sorvane-pageloader: %s\n", Error.what());
        FInputNotifier->setEnabled(false);
        QCoreApplication::exit(2);
    }
}

void TPageLoader::Handle(const TPageLoaderMessage &Message)
{
    if (const auto *Navigation = std::get_if<TNavigate>(&Message))
        Navigate(*Navigation);
    else if (std::holds_alternative<TRequestBody>(Message))
        SendBody();
    else if (std::holds_alternative<TRejectConsent>(Message))
        RejectConsent();
    else if (std::holds_alternative<TShowPage>(Message))
        ShowPage();
    else if (std::holds_alternative<THidePage>(Message)) {
        if (FView)
            FView->hide();
    } else if (std::holds_alternative<TQuit>(Message)) {
        FInputNotifier->setEnabled(false);
        QCoreApplication::quit();
    } else
        throw TProtocolError("The window sent a message that only the page loader sends");
}

void TPageLoader::Navigate(const TNavigate &Message)
{
    if (FRefusal) {
        Send(TLoadEnd{true, Message.URL, 0, {}, FRefusal->toStdString()});
        return;
    }
    const QUrl URL(QString::fromStdString(Message.URL));
    if (FWarmUpStep < std::size(WarmUpURLs))
        FWaitingNavigation = URL;
    else
        FPage->load(URL);
}

void TPageLoader::SendBody()
{
    if (!FPage) {
        Send(TBody{std::nullopt, "The web browser holds no document"});
        return;
    }
    FPage->runJavaScript(BodyScript, [this](const QVariant &Result) {
        const QVariantList Answer = Result.toList();
        if (Answer.isEmpty() || !Answer[0].toBool())
            Send(TBody{std::nullopt, "The loaded document has no body"});
        else if (Answer.size() < 2 || Answer[1].typeId() != QMetaType::QString)
            Send(TBody{std::nullopt, "The body's outer HTML is null"});
        else
            Send(TBody{Answer[1].toString().toStdString(), {}});
    });
}

void TPageLoader::RejectConsent()
{
    if (!FPage) {
        Send(TConsentAnswer{false});
        return;
    }
    FPage->runJavaScript(RejectConsentScript,
                         [this](const QVariant &Found) { Send(TConsentAnswer{Found.toBool()}); });
}

void TPageLoader::ShowPage()
{
    if (!FPage)
        return;
    if (!FView) {
        FView = std::make_unique<QWebEngineView>();
        FView->setPage(FPage.get());
        FView->setWindowTitle(QStringLiteral("Search page - Sorvane"));
        FView->resize(1000, 700);
    }
    FView->show();
    FView->raise();
    FView->activateWindow();
}

void TPageLoader::LoadingChanged(const QWebEngineLoadingInfo &Info)
{
    const QWebEngineLoadingInfo::LoadStatus Status = Info.status();
    if (Status != QWebEngineLoadingInfo::LoadSucceededStatus &&
        Status != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    if (FWarmUpStep < std::size(WarmUpURLs)) {
        if (++FWarmUpStep < std::size(WarmUpURLs)) {
            FPage->load(WarmUpURLs[FWarmUpStep]);
            return;
        }
        Send(THello{});
        if (FWaitingNavigation)
            FPage->load(*FWaitingNavigation);
        return;
    }
    // A load aborted by a newer navigation has neither completed nor failed.
    if (Status == QWebEngineLoadingInfo::LoadFailedStatus && Info.errorCode() == NetErrorAborted &&
        Info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return;
    TLoadEnd End;
    End.FinalURL = FPage->url().toString().toStdString();
    End.Title = FPage->title().toStdString();
    if (Info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        // An error status still delivers the server's page.
        End.HTTPStatus = Info.errorCode();
    } else if (Status == QWebEngineLoadingInfo::LoadFailedStatus || Info.isErrorPage()) {
        // The browser's own error page, shown after a failure, is not a page that loaded.
        End.Failed = true;
        End.FinalURL = Info.url().toString().toStdString();
        End.FailureReason = Info.errorString().isEmpty()
                                ? std::string("The browser could not load the page")
                                : Info.errorString().toStdString();
    }
    Send(End);
}

void TPageLoader::Send(const TPageLoaderMessage &Message)
{
    std::string Bytes;
    try {
        Bytes = EncodeMessage(Message);
    } catch (const TProtocolError &Error) {
        // Only a body can grow past the limit.
        Bytes = EncodeMessage(TBody{std::nullopt, Error.what()});
    }
    std::string_view Rest(Bytes);
    while (!Rest.empty()) {
        const ssize_t Written = write(FOutput, Rest.data(), Rest.size());
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0) {
            // Nobody reads our answers any more.
            FInputNotifier->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        Rest.remove_prefix(std::size_t(Written));
    }
}
