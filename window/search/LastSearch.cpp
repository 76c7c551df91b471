#include "LastSearch.h"

#include "EmptyListNotice.h"
#include "ErrorGuard.h"
#include "ListView.h"
#include "RankingStrip.h"
#include "ReportWindowFrame.h"
#include "RowStanding.h"
#include "SearchReportWindow.h"
#include "Waiting.h"
#include "WebBrowser.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include <memory>
#include <optional>

TLastSearch::TLastSearch(QWidget *Window, TListView *List, TWebBrowser *Browser,
                         std::function<bool()> Gone, std::function<void()> SearchAgain)
    : QObject(Window), FWindow(Window), FList(List), FBrowser(Browser), FGone(std::move(Gone)),
      FSearchAgain(std::move(SearchAgain)), FNotice(new TEmptyListNotice(List)),
      FStrip(new TRankingStrip(List, FNotice->ShowPage))
{
    connect(FStrip, &TRankingStrip::ReportRequested, this, &TLastSearch::ShowReport);
    connect(FNotice, &TEmptyListNotice::ReportRequested, this, &TLastSearch::ShowReport);
    connect(FNotice, &TEmptyListNotice::RejectConsentRequested, this,
            &TLastSearch::RejectConsentAndSearchAgain);
    connect(FNotice, &TEmptyListNotice::ShowPageRequested, this, &TLastSearch::ShowPage);
    connect(Browser, &TWebBrowser::NavigateComplete2, this, [this] { ++FLoadEnds; });
    connect(Browser, &TWebBrowser::NavigateError, this, [this] { ++FLoadEnds; });
    auto *ReportKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), Window);
    connect(ReportKey, &QShortcut::activated, this, &TLastSearch::ShowReport);
}

int TLastSearch::BeginRun()
{
    FReports.clear();
    FNotice->hide();
    FStrip->Remove();
    return ++FRun;
}

void TLastSearch::AddPage(int Run, const TLoadedPage &Page, const TStringList &Hyperlinks)
{
    if (Run == FRun)
        FReports.push_back(ReportPage(Page, Hyperlinks));
}

void TLastSearch::EndRun()
{
    if (FList->topLevelItemCount() == 0 && !FReports.empty())
        FNotice->ShowReports(FReports);
    int Organic = 0;
    for (const TPageReport &Report : FReports)
        Organic += Report.Organic;
    if (MarkRowStandings(*FList, FReports) == 0 && FList->topLevelItemCount() > 0 && Organic > 0)
        FStrip->ShowFor(Organic);
    if (FReportWindow && FReportWindow->isVisible())
        FReportWindow->ShowReports(FReports);
}

void TLastSearch::ShowReport()
{
    Guarded([this] {
        if (!FReportWindow) {
            FReportWindow = new TSearchReportWindow(FWindow);
            connect(FReportWindow, &TSearchReportWindow::AuditRequested, this,
                    &TLastSearch::AuditRequested);
            connect(FReportWindow, &TSearchReportWindow::FetchRequested, this,
                    &TLastSearch::FetchRequested);
            connect(FReportWindow, &TSearchReportWindow::PageReportRequested, this,
                    &TLastSearch::PageReportRequested);
        }
        FReportWindow->ShowReports(FReports);
        ShowReportWindow(*FReportWindow);
    });
}

void TLastSearch::RejectConsentAndSearchAgain()
{
    Guarded([this] {
        const QPointer<TLastSearch> Self(this);
        const auto Gone = [this, &Self] { return !Self || FGone(); };
        const int Run = FRun;
        const unsigned LoadEnds = FLoadEnds;
        FNotice->SetActionsEnabled(false);
        // 1. The hidden page answers its consent form or dialog with "Reject all". The page
        // loader bounds both waits: it answers, or fails what it owed.
        auto Found = std::make_shared<std::optional<bool>>();
        FBrowser->RejectConsent([Found](bool Answer) { *Found = Answer; });
        if (WaitFor(
                Gone, [&Found] { return Found->has_value(); }, -1) ==
            TWaitEnd::WindowGone)
            return;
        // 2. The answer navigates: its page is the one the consent was asked for.
        if (Found->value_or(false) && WaitFor(
                                          Gone, [this, LoadEnds] { return FLoadEnds != LoadEnds; },
                                          -1) == TWaitEnd::WindowGone)
            return;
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
