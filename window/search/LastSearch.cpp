/*
 * Keeps the reports of the newest search run and shows them through the empty-list notice and the
 * report window. BeginRun clears the reports and returns a new run number, AddPage keeps a page
 * only while its run number is still the newest, and EndRun passes the reports on. The notice's
 * buttons lead to the report, the consent refusal and the hidden page. The refusal counts the
 * browser's ended loads to tell when the navigation it triggers has finished.
 */
#include "LastSearch.h"

#include "EmptyListNotice.h"
#include "ErrorGuard.h"
#include "ReportWindowFrame.h"
#include "SearchReportWindow.h"
#include "Waiting.h"
#include "WebBrowser.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {

// How long the refusal of a consent may take, and then the navigation it starts.
constexpr int ConsentTimeoutMs = 30000;

} // namespace

TLastSearch::TLastSearch(QWidget *Window, QTreeWidget *List, TWebBrowser *Browser,
                               std::function<bool()> Gone, std::function<void()> SearchAgain)
    : QObject(Window), FWindow(Window), FList(List), FBrowser(Browser), FGone(std::move(Gone)),
      FSearchAgain(std::move(SearchAgain)), FNotice(new TEmptyListNotice(List))
{
    connect(FNotice, &TEmptyListNotice::ReportRequested, this, &TLastSearch::ShowReport);
    connect(FNotice, &TEmptyListNotice::RejectConsentRequested, this,
            &TLastSearch::RejectConsentAndSearchAgain);
    connect(FNotice, &TEmptyListNotice::ShowPageRequested, this, &TLastSearch::ShowPage);
    // Successes and failures both count, so the consent refusal can wait for any load end after
    // its snapshot.
    connect(Browser, &TWebBrowser::NavigateComplete2, this, [this] { ++FLoadEnds; });
    connect(Browser, &TWebBrowser::NavigateError, this, [this] { ++FLoadEnds; });
    auto *ReportKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), Window);
    connect(ReportKey, &QShortcut::activated, this, &TLastSearch::ShowReport);
}

int TLastSearch::BeginRun()
{
    FReports.clear();
    FNotice->hide();
    // For example, run 1 starts and run 2 starts inside it: FRun is then 2, and AddPage drops run
    // 1's pages.
    return ++FRun;
}

void TLastSearch::AddPage(int Run, const TLoadedPage &Page, const TStringList &Hyperlinks)
{
    if (Run == FRun)
        FReports.push_back(ReportPage(Page, Hyperlinks));
}

void TLastSearch::EndRun()
{
    // The notice appears only when no row was listed and at least one page was reported. An open
    // report window is refreshed; a closed one waits until ShowReport.
    if (FList->topLevelItemCount() == 0 && !FReports.empty())
        FNotice->ShowReports(FReports);
    if (FReportWindow && FReportWindow->isVisible())
        FReportWindow->ShowReports(FReports);
}

void TLastSearch::ShowReport()
{
    Guarded([this] {
        // FReportWindow is a QPointer, so a destroyed window reads as null and is built again.
        if (!FReportWindow)
            FReportWindow = new TSearchReportWindow(FWindow);
        FReportWindow->ShowReports(FReports);
        ShowReportWindow(*FReportWindow);
    });
}

void TLastSearch::RejectConsentAndSearchAgain()
{
    Guarded([this] {
        const QPointer<TLastSearch> Self(this);
        // Self turns null when this object is destroyed during a wait, which ends the waits as if
        // the window had gone.
        const auto Gone = [this, &Self] { return !Self || FGone(); };
        // Run and LoadEnds are snapshots taken before anything waits, so a search or a load end
        // that comes later is seen as a change.
        const int Run = FRun;
        const unsigned LoadEnds = FLoadEnds;
        FNotice->SetActionsEnabled(false);
        // 1. The hidden page answers its consent form or dialog with "Reject all".
        auto Found = std::make_shared<std::optional<bool>>();
        FBrowser->RejectConsent([Found](bool Answer) { *Found = Answer; });
        // A timed-out answer leaves Found empty, and value_or(false) then skips the navigation
        // wait, as an answer of false does.
        if (WaitFor(
                Gone, [&Found] { return Found->has_value(); }, ConsentTimeoutMs) ==
            TWaitEnd::WindowGone)
            return;
        // 2. The answer navigates: its page is the one the consent was asked for.
        if (Found->value_or(false) && WaitFor(
                                          Gone, [this, LoadEnds] { return FLoadEnds != LoadEnds; },
                                          ConsentTimeoutMs) == TWaitEnd::WindowGone)
            return;
        // The actions come back whether the refusal worked or timed out. A search started
        // meanwhile has changed FRun, and then Search is not pressed again.
        FNotice->SetActionsEnabled(true);
        // 3. Search again, unless the user did meanwhile.
        if (FRun == Run)
            FSearchAgain();
    });
}

void TLastSearch::ShowPage()
{
    Guarded([this] { FBrowser->ShowPage(); });
}
