// The page loader's engine on Qt WebEngine: a page without a view on an off-the-record
// profile, so that nothing of a search is written to disk and nothing is drawn.
#include "PageLoaderEngine.h"

#include <QObject>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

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

class TWebEnginePageLoader : public TPageLoaderEngine
{
public:
    TWebEnginePageLoader() : Page(&Profile)
    {
        QObject::connect(&Page, &QWebEnginePage::loadingChanged, &Page,
                         [this](const QWebEngineLoadingInfo &Info) { LoadingChanged(Info); });
    }

    void Navigate(const QString &URL) override { Page.load(QUrl(URL)); }

    void RequestBodyOuterHTML(
        std::function<void(const QVariant &HTML, const QString &Problem)> Done) override
    {
        // Tells a missing body from a null value, which the caller reports differently.
        static const QString Script = QStringLiteral(
            "(function () { var b = document.body; return b ? [true, b.outerHTML] : [false]; })()");
        Page.runJavaScript(Script, [Done = std::move(Done)](const QVariant &Result) {
            const QVariantList Answer = Result.toList();
            if (Answer.isEmpty() || !Answer[0].toBool())
                Done(QVariant(), QStringLiteral("The loaded document has no body"));
            else if (Answer.size() < 2 || Answer[1].typeId() != QMetaType::QString)
                Done(QVariant(), QStringLiteral("The body's outer HTML is null"));
            else
                Done(Answer[1], QString());
        });
    }

private:
    void LoadingChanged(const QWebEngineLoadingInfo &Info)
    {
        if (!OnLoadEnd)
            return;
        switch (Info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            // The browser's own error page, shown after a failure, is not a page that loaded.
            OnLoadEnd(Info.isErrorPage() ? TLoadEnd::Failed : TLoadEnd::Succeeded,
                      Info.url().toString());
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // An error status still delivers the server's page. A load aborted by a newer
            // navigation has neither completed nor failed.
            if (Info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
                OnLoadEnd(TLoadEnd::Succeeded, Info.url().toString());
            else if (Info.errorCode() != NetErrorAborted)
                OnLoadEnd(TLoadEnd::Failed, Info.url().toString());
            break;
        default:
            break;
        }
    }

    // Chromium's net::ERR_ABORTED.
    static constexpr int NetErrorAborted = -3;

    // Declared first so that it is destroyed last: a page must not outlive its profile.
    QWebEngineProfile Profile;
    TSilentPage Page;
};

} // namespace

class TWebEnginePlugin : public QObject, public TPageLoaderFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TPageLoaderFactory_iid)
    Q_INTERFACES(TPageLoaderFactory)

public:
    std::unique_ptr<TPageLoaderEngine> CreateEngine() override
    {
        return std::make_unique<TWebEnginePageLoader>();
    }
};

#include "WebEnginePageLoader.moc"
