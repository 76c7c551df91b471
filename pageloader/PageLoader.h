// TPageLoader: the browser side of the page loader helper. It holds a page on an off-the-record
// profile, so that nothing of a search is written to disk, and carries out the window's
// messages (PageLoaderProtocol.h) read from Input, answering on Output. Renders go to
// TPageRenderer, on profiles of their own.
//
// The page is hidden until the window asks to show it; its window then only hides when the
// user closes it. The helper quits when its input ends, on Quit, and on a malformed message.
#pragma once

#include "PageLoaderProtocol.h"
#include "PageRenderer.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QSocketNotifier;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;

class TPageLoader : public QObject
{
public:
    // Input and Output are file descriptors of the window's pipes; Input is read without
    // blocking. Starts the browser at once, unless it must not run (BrowserRefusal).
    TPageLoader(int Input, int Output);
    ~TPageLoader() override;

    // Why the browser must not start in this process, if it must not: as root, Chromium's
    // sandbox cannot run, and only the user may switch it off.
    static std::optional<QString> BrowserRefusal();

private:
    void ReadInput();
    void Handle(const TPageLoaderMessage &Message);
    void Navigate(const TNavigate &Message);
    void SendBody(TRequestId Id);
    void RejectConsent(TRequestId Id);
    void ShowPage();
    void LoadingChanged(const QWebEngineLoadingInfo &Info);
    void Send(const TPageLoaderMessage &Message);

    int FInput;
    int FOutput;
    TMessageReader FReader;
    QSocketNotifier *FInputNotifier;
    std::optional<QString> FRefusal;
    // The pages loaded at start come first; a navigation that comes meanwhile waits for them, so
    // that their ends are never taken for its own.
    std::size_t FWarmUpStep = 0;
    std::optional<QUrl> FWaitingNavigation;
    // The request whose load the page shows, named by its ends; and the request whose load
    // starts next, once the browser says it started, so that the end of a load that was
    // already under way is never named after a newer request.
    TRequestId FLoadId = 0;
    std::optional<TRequestId> FStartingLoad;
    // Declared in this order so that the view goes before its page, and the page before its
    // profile.
    std::unique_ptr<QWebEngineProfile> FProfile;
    std::unique_ptr<QWebEnginePage> FPage;
    std::unique_ptr<QWebEngineView> FView;
    TPageRenderer FRenderer;
};
