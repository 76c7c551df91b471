#include "PageRenderer.h"

#include "SilentPage.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <chrono>
#include <utility>

namespace {

using TClock = std::chrono::steady_clock;

// How often a render asks its page how many of its requests have finished.
constexpr int PollMs = 100;
// How long the reading of the document may take once asked: a script that keeps the
// renderer busy never lets it answer.
constexpr int ReadLimitMs = 2000;
constexpr int NetErrorAborted = -3;

// The most common desktop screen; and the phone that the engine's mobile crawler stands for,
// with the browser's own engine version in its user agent.
constexpr QSize DesktopViewport(1366, 768);
constexpr QSize PhoneViewport(412, 915);
const QString PhoneUserAgent = QStringLiteral(
    "Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/102.0.5005.177 Mobile Safari/537.36");
// The browser takes its pixel ratio from the screen, for the whole process; a phone page
// reads it, and the screen's size, from these.
const QString PhoneScreenScript = QStringLiteral(R"((function () {
  const fixed = (target, name, value) =>
    Object.defineProperty(target, name, {get: () => value, configurable: true});
  fixed(window, 'devicePixelRatio', 2.6);
  for (const [name, value] of [['width', 412], ['height', 915], ['availWidth', 412],
                               ['availHeight', 915]])
    fixed(screen, name, value);
})())");

// Read in a world of the helper's own, so that the page's scripts neither see nor change it.
const QString FinishedRequestsScript =
    QStringLiteral("performance.getEntriesByType('resource').length");
const QString ReadScript = QStringLiteral(
    "[location.href, document.documentElement ? document.documentElement.outerHTML : null]");

bool Renderable(const QUrl &URL)
{
    return URL.scheme() == QLatin1String("http") || URL.scheme() == QLatin1String("https");
}

TRendered Failed(TRequestId Id, const std::string &URL, TRenderFailure Failure,
                 const QString &Reason)
{
    TRendered Answer;
    Answer.Id = Id;
    Answer.FinalURL = URL;
    Answer.Failure = Failure;
    Answer.FailureReason = Reason.toStdString();
    return Answer;
}

QString SchemeRefusal(const QUrl &URL)
{
    return QStringLiteral("Only http and https pages are rendered, not %1: %2")
        .arg(URL.scheme(), URL.toString());
}

// Counts the requests that the page starts beside its own document, and refuses those of
// other schemes; the page's own data and blob contents are not requests of the network.
class TRequestWatch : public QWebEngineUrlRequestInterceptor
{
public:
    explicit TRequestWatch(std::function<void()> Started) : FStarted(std::move(Started)) {}

    void interceptRequest(QWebEngineUrlRequestInfo &Info) override
    {
        const QString Scheme = Info.requestUrl().scheme();
        if (!Renderable(Info.requestUrl()) && Scheme != QLatin1String("data") &&
            Scheme != QLatin1String("blob")) {
            Info.block(true);
            return;
        }
        if (Info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            FStarted();
    }

private:
    std::function<void()> FStarted;
};

// A render's page: besides being silent, it goes nowhere but to http and https; a refused
// navigation of the main frame ends the render.
class TRenderPage : public TSilentPage
{
public:
    TRenderPage(QWebEngineProfile *Profile, std::function<void(const QUrl &)> Refused)
        : TSilentPage(Profile), FRefused(std::move(Refused))
    {}

protected:
    bool acceptNavigationRequest(const QUrl &URL, NavigationType, bool IsMainFrame) override
    {
        if (Renderable(URL) || URL == QUrl(QStringLiteral("about:blank")))
            return true;
        if (IsMainFrame)
            FRefused(URL);
        return false;
    }

private:
    std::function<void(const QUrl &)> FRefused;
};

} // namespace

class TPageRenderer::TJob : public QObject
{
public:
    TJob(TPageRenderer &Owner, const TRender &Request, QWebEngineProfile &Profile)
        : FOwner(Owner), FId(Request.Id), FURL(Request.URL),
          FWatch([this] {
              ++FStarted;
              FLastActivity = TClock::now();
          }),
          FPage(std::make_unique<TRenderPage>(
              &Profile, [this](const QUrl &URL) {
                  End(Failed(FId, URL.toString().toStdString(), TRenderFailure::RefusedScheme,
                             SchemeRefusal(URL)));
              }))
    {
        FPage->setUrlRequestInterceptor(&FWatch);
        connect(FPage.get(), &QWebEnginePage::loadingChanged, this, &TJob::LoadingChanged);
        connect(FPage.get(), &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus Status, int Code) {
                    if (Status != QWebEnginePage::NormalTerminationStatus)
                        End(Failed(FId, FURL, TRenderFailure::RendererCrashed,
                                   QStringLiteral("The page's renderer crashed or was killed "
                                                  "(exit status %1)")
                                       .arg(Code)));
                });
        // Laid out at the viewport's size like a shown page, without ever reaching the screen.
        FView.setAttribute(Qt::WA_DontShowOnScreen);
        FView.setPage(FPage.get());
        FView.resize(Request.Phone ? PhoneViewport : DesktopViewport);
        FView.show();
        FTimer.setSingleShot(true);
        connect(&FTimer, &QTimer::timeout, this, [this] {
            if (FReading)
                End(Failed(FId, FURL, TRenderFailure::TimedOut,
                           QStringLiteral("The page's scripts kept it from being read")));
            else
                Read(true);
        });
        FTimer.start(LimitMs);
        connect(&FPoll, &QTimer::timeout, this, &TJob::Poll);
        FLastActivity = TClock::now();
        FPage->load(QUrl(QString::fromStdString(FURL)));
    }

private:
    void LoadingChanged(const QWebEngineLoadingInfo &Info)
    {
        FLastActivity = TClock::now();
        const QWebEngineLoadingInfo::LoadStatus Status = Info.status();
        if (Status == QWebEngineLoadingInfo::LoadStartedStatus) {
            FLoaded = false;
            return;
        }
        if (Info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
            FStatus = Info.errorCode();
        else if (Status == QWebEngineLoadingInfo::LoadFailedStatus &&
                 Info.errorCode() == NetErrorAborted)
            return; // superseded by the page's own next navigation
        else if (Status == QWebEngineLoadingInfo::LoadFailedStatus || Info.isErrorPage()) {
            End(Failed(FId, Info.url().toString().toStdString(), TRenderFailure::LoadFailed,
                       Info.errorString().isEmpty()
                           ? QStringLiteral("The browser could not load the page")
                           : Info.errorString()));
            return;
        }
        FLoaded = true;
        if (!FPoll.isActive())
            FPoll.start(PollMs);
    }

    // Quiet: the load has finished, every request it started has finished too, and nothing
    // started or finished for QuietMs.
    void Poll()
    {
        FPage->runJavaScript(
            FinishedRequestsScript, QWebEngineScript::ApplicationWorld,
            [Self = QPointer<TJob>(this)](const QVariant &Count) {
                if (!Self || Self->FReading)
                    return;
                const int Finished = Count.toInt();
                if (Finished != Self->FFinished) {
                    Self->FFinished = Finished;
                    Self->FLastActivity = TClock::now();
                }
                if (Self->FLoaded && Self->FStarted <= Self->FFinished &&
                    TClock::now() - Self->FLastActivity >= std::chrono::milliseconds(QuietMs))
                    Self->Read(false);
            });
    }

    void Read(bool CutShort)
    {
        FReading = true;
        FPoll.stop();
        FTimer.start(ReadLimitMs);
        FPage->runJavaScript(
            ReadScript, QWebEngineScript::ApplicationWorld,
            [Self = QPointer<TJob>(this), CutShort](const QVariant &Result) {
                if (!Self)
                    return;
                const QVariantList Values = Result.toList();
                const QString Location = Values.value(0).toString();
                if (CutShort && (Location.isEmpty() || Location == QLatin1String("about:blank"))) {
                    Self->End(Failed(Self->FId, Self->FURL, TRenderFailure::TimedOut,
                                     QStringLiteral("Nothing had loaded after %1 s")
                                         .arg(LimitMs / 1000)));
                    return;
                }
                if (Values.value(1).typeId() != QMetaType::QString) {
                    Self->End(Failed(Self->FId, Location.toStdString(), TRenderFailure::LoadFailed,
                                     QStringLiteral("The rendered page holds no document")));
                    return;
                }
                TRendered Answer;
                Answer.Id = Self->FId;
                Answer.FinalURL = Location.toStdString();
                Answer.HTTPStatus = Self->FStatus;
                Answer.HTML = Values[1].toString().toStdString();
                Answer.CutShort = CutShort;
                Self->End(std::move(Answer));
            });
    }

    // The first end counts; the job is deleted on a later turn of the event loop, once the
    // page's call into it has returned.
    void End(TRendered Answer)
    {
        if (FEnded)
            return;
        FEnded = true;
        FTimer.stop();
        FPoll.stop();
        FOwner.Finish(FId, std::move(Answer));
    }

    TPageRenderer &FOwner;
    TRequestId FId;
    std::string FURL;
    TRequestWatch FWatch;
    std::unique_ptr<TRenderPage> FPage;
    QWebEngineView FView;
    QTimer FTimer; // the render's limit, then the reading's
    QTimer FPoll;
    TClock::time_point FLastActivity;
    int FStarted = 0;
    int FFinished = 0;
    int FStatus = 0;
    bool FLoaded = false;
    bool FReading = false;
    bool FEnded = false;
};

TPageRenderer::TPageRenderer(std::optional<QString> Refusal, TSend Send)
    : FRefusal(std::move(Refusal)), FSend(std::move(Send))
{
}

TPageRenderer::~TPageRenderer() = default;

QWebEngineProfile &TPageRenderer::Profile(bool Phone)
{
    std::unique_ptr<QWebEngineProfile> &Profile = Phone ? FPhone : FDesktop;
    if (Profile)
        return *Profile;
    Profile = std::make_unique<QWebEngineProfile>(); // no storage name: off the record
    connect(Profile.get(), &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *Download) { Download->cancel(); });
    if (Phone) {
        Profile->setHttpUserAgent(PhoneUserAgent);
        QWebEngineScript Screen;
        Screen.setName(QStringLiteral("phone screen"));
        Screen.setSourceCode(PhoneScreenScript);
        Screen.setInjectionPoint(QWebEngineScript::DocumentCreation);
        Screen.setWorldId(QWebEngineScript::MainWorld);
        Screen.setRunsOnSubFrames(true);
        Profile->scripts()->insert(Screen);
    }
    return *Profile;
}

void TPageRenderer::Render(const TRender &Request)
{
    const QUrl URL(QString::fromStdString(Request.URL));
    if (FRefusal)
        FSend(Failed(Request.Id, Request.URL, TRenderFailure::HelperNotRunning, *FRefusal));
    else if (!Renderable(URL))
        FSend(Failed(Request.Id, Request.URL, TRenderFailure::RefusedScheme, SchemeRefusal(URL)));
    else
        FJobs[Request.Id] = std::make_unique<TJob>(*this, Request, Profile(Request.Phone));
}

void TPageRenderer::Finish(TRequestId Id, TRendered Answer)
{
    try {
        EncodeMessage(Answer);
    } catch (const TProtocolError &Error) {
        Answer = Failed(Id, Answer.FinalURL, TRenderFailure::TooLarge,
                        QStringLiteral("The rendered document is too large: ") + Error.what());
    }
    FSend(Answer);
    if (const auto Job = FJobs.find(Id); Job != FJobs.end()) {
        FEndedJobs.push_back(std::move(Job->second));
        FJobs.erase(Job);
        QTimer::singleShot(0, this, [this] { FEndedJobs.clear(); });
    }
}
