/*
 * Wraps the engine plugin as a widget. The first Navigate loads the plugin from the executable's
 * directory and creates the engine, whose load ends come back as the NavigateComplete2 or
 * NavigateError signals. RequestBodyOuterHTML passes straight through to that engine.
 */
#include "WebBrowser.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <QUrl>

#include <stdexcept>

TWebBrowser::TWebBrowser(QWidget *parent) : QWidget(parent) {}

TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::LoadEngine()
{
    const QString Path = QCoreApplication::applicationDirPath() + "/libsorvane_webengine.so";
    QPluginLoader Loader(Path);
    auto *Factory = qobject_cast<TPageLoaderFactory *>(Loader.instance());
    if (!Factory)
        throw std::runtime_error("The web browser component could not be loaded: " +
                                 Loader.errorString().toStdString());
    FEngine = Factory->CreateEngine();
    // Succeeded emits NavigateComplete2; any other end emits NavigateError with the URL.
    FEngine->OnLoadEnd = [this](TPageLoaderEngine::TLoadEnd End, const QString &URL) {
        if (End == TPageLoaderEngine::TLoadEnd::Succeeded)
            emit NavigateComplete2();
        else
            emit NavigateError(URL);
    };
}

void TWebBrowser::Navigate(const QString &URL)
{
    // An invalid address is refused before the plugin is loaded, so it never costs a load.
    if (!QUrl(URL).isValid())
        throw std::runtime_error("Not a valid address: " + URL.toStdString());
    if (!FEngine)
        LoadEngine();
    FEngine->Navigate(URL);
}

void TWebBrowser::RequestBodyOuterHTML(
    std::function<void(const QVariant &HTML, const QString &Problem)> Done)
{
    // No engine means no navigation was ever started.
    if (!FEngine)
        throw std::runtime_error("The web browser holds no document");
    FEngine->RequestBodyOuterHTML(std::move(Done));
}
