// TWebBrowser: the window's hidden page loader. It stands where the design puts it; the
// browser itself runs in the helper program sorvane-pageloader, which it starts on the next
// turn of the event loop after the window is first shown (or on the first request, whichever
// comes first) and talks to over the helper's standard input and output.
//
// Everything the helper reports arrives on the window's thread, each in an event-loop turn of
// its own, so a handler that waits by processing events sees it. A helper that ends, sends a
// malformed message or leaves a request unanswered for AnswerTimeoutMs is ended: the load in
// progress fails with the reason, pending requests are answered as failed, and the next request
// starts a new helper. The helper never outlives this widget.
#pragma once

#include "PageLoaderProtocol.h"

#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

class QProcess;

class TWebBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit TWebBrowser(QWidget *parent = nullptr);
    ~TWebBrowser() override;

    // Starts loading URL; returns at once. Throws std::runtime_error when the URL is not valid.
    void Navigate(const QString &URL);

    // Asks for the outer HTML of the loaded document's body. Done receives a QString, or a
    // QVariant without value and the reason in Problem (no body, a null value, a helper that
    // failed). Throws std::runtime_error when nothing was ever loaded.
    void
    RequestBodyOuterHTML(std::function<void(const QVariant &HTML, const QString &Problem)> Done);

    // Shows the loaded page in a window of the helper's own ("Sorvane: search page"), where
    // the user can answer it by hand; closing that window only hides it.
    void ShowPage();
    void HidePage();

    // Refuses the cookie consent that the loaded page asks for; Done says whether the page
    // held a consent form or dialog to answer. The navigation that follows ends as any other.
    void RejectConsent(std::function<void(bool Found)> Done);

    // What the last load that ended reported, read after NavigateComplete2 or NavigateError.
    const TLoadEnd &LastLoad() const { return FLastLoad; }

    // The helper's process while it runs, else 0; for tests and benchmarks.
    qint64 HelperProcessId() const;
    // The helper has said that its browser is ready to load.
    bool HelperReady() const { return FHelperReady; }

    // A helper that leaves a request unanswered this long is taken as hung.
    int AnswerTimeoutMs = 30000;

signals:
    // A navigation completed; which one is not said, as in the browser control it replaces.
    void NavigateComplete2();
    // A navigation ended in failure: LastLoad() says why.
    void NavigateError(const QString &URL);

protected:
    void showEvent(QShowEvent *Event) override;
    void customEvent(QEvent *Event) override;

private:
    using TBodyDone = std::function<void(const QVariant &HTML, const QString &Problem)>;
    using TConsentDone = std::function<void(bool Found)>;

    void StartHelper();
    void SendRequest(const TPageLoaderMessage &Message);
    void Send(const TPageLoaderMessage &Message);
    void ReadHelper();
    void Received(TPageLoaderMessage Message);
    void Deliver();
    void EndHelper(const QString &Reason);

    std::unique_ptr<QProcess> FHelper;
    TMessageReader FReader;
    bool FHelperReady = false;
    bool FStartPosted = false;
    bool FNavigated = false;
    QTimer FAnswerTimer;

    // Asked of the current helper and not yet answered; what a helper that ends still owes.
    bool FLoadAwaited = false;
    std::string FAwaitedURL;
    int FBodiesAwaited = 0;
    int FConsentsAwaited = 0;

    // Received and not yet delivered, in order; the callers waiting for answers, in order.
    std::deque<TPageLoaderMessage> FInbox;
    bool FDeliveryPosted = false;
    std::deque<TBodyDone> FBodyCallers;
    std::deque<TConsentDone> FConsentCallers;

    TLoadEnd FLastLoad;
};
