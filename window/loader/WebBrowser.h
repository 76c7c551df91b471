// TWebBrowser: the window's hidden page loader. It stands where the design puts it; the
// browser itself runs in the helper program sorvane-pageloader, which it starts on the next
// turn of the event loop after the window is first shown (or on the first request, whichever
// comes first) and talks to over the helper's standard input and output.
//
// Everything the helper reports arrives on the window's thread, each in an event-loop turn of
// its own, so a handler that waits by processing events sees it. Every request has an id that
// its answer names; an answer for a request that nobody waits for any more (a load that a newer
// navigation replaced) is dropped. This class owns the bound of every request: a helper that
// leaves one unanswered for AnswerTimeoutMs, ends, speaks another protocol version or sends a
// malformed message is ended, what it owed is answered as failed with the reason, and the next
// request starts a new helper. So is a helper that still owes the search an answer when a new
// navigation comes: after a Stop, the next search does not wait on a helper that may hang.
// The helper never outlives this widget.
#pragma once

#include "PageLoaderProtocol.h"

#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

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

    // Renders URL on a page and profile of the helper's own, apart from the search's, as a
    // desktop browser or as a phone (TPageRenderer). Done receives the answer, failures
    // included, on a later turn of the event loop. Renders and a search run side by side.
    using TRenderDone = std::function<void(const TRendered &Answer)>;
    void Render(const QString &URL, bool Phone, TRenderDone Done);

    // What the last load that ended reported, read after NavigateComplete2 or NavigateError.
    const TLoadEnd &LastLoad() const { return FLastLoad; }

    // The helper's process while it runs, else 0; for tests and benchmarks.
    qint64 HelperProcessId() const;
    // The helper has said that its browser is ready to load.
    bool HelperReady() const { return FHelperReady; }

    // A helper that leaves a request unanswered this long is taken as hung.
    int AnswerTimeoutMs = 30000;
    // The program that stands in for the helper, for tests; empty for sorvane-pageloader.
    QString HelperProgram;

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
    using TClock = std::chrono::steady_clock;

    // The answer that a request is owed, with what a failed one needs to say.
    struct TOwed
    {
        std::size_t Kind; // the answer's index in TPageLoaderMessage
        std::string URL;
        TClock::time_point Due;
    };

    void StartHelper();
    TRequestId SendRequest(auto Message, std::string URL = {});
    void Send(const TPageLoaderMessage &Message);
    bool OwesTheSearch() const;
    void ArmAnswerTimer();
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
    TRequestId FLastId = 0;

    // Asked of the current helper and not yet answered, by id; what a helper that ends owes.
    std::map<TRequestId, TOwed> FOwed;
    // The load whose end the handlers wait for: the last navigation's, or a consent press's.
    std::optional<TRequestId> FWantedLoad;

    // Received and not yet delivered, in order; the callers waiting for answers, by id.
    std::deque<TPageLoaderMessage> FInbox;
    bool FDeliveryPosted = false;
    std::map<TRequestId, TBodyDone> FBodyCallers;
    std::map<TRequestId, TConsentDone> FConsentCallers;
    std::map<TRequestId, TRenderDone> FRenderCallers;

    TLoadEnd FLastLoad;
};

// The page loader of the main window that Window was made for (its parent), or null: the
// report windows render with it.
TWebBrowser *PageLoaderOf(const QWidget &Window);
