// TLastSearch: what the window keeps of its last search and what it tells of it. The search
// hands over each result page it parsed, or whose load failed, and TLastSearch keeps the
// page's report (ResultPageReport.h); when a run ends with an empty list, the list says why
// (TEmptyListNotice), and the search report window (TSearchReportWindow, also Ctrl+R) shows
// the reports in full. When it ends with rows, each row tells where it stands among the
// engine's results (RowStanding.h), and when none of them is one of its organic results
// although it listed some, the list says so once (TRankingStrip).
//
// Runs can nest (a search started while another one waits): the reports belong to the run that
// started last. A run that a newer one interrupted goes on listing rows, but its pages are not
// reported, since the list no longer holds its result alone.
//
// Past a consent wall: "Reject all and search again" refuses the consent in the hidden page,
// waits for the navigation that follows and presses Search; "Show the page" shows the hidden
// page in a window of its own. The choice lives in the browser's off-the-record profile.
#pragma once

#include "ResultPageReport.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;
class TEmptyListNotice;
class TListView;
class TRankingStrip;
class TSearchReportWindow;
class TWebBrowser;

class TLastSearch : public QObject
{
    Q_OBJECT

public:
    // Gone tells that the window went away or is closing; SearchAgain presses Search.
    TLastSearch(QWidget *Window, TListView *List, TWebBrowser *Browser, std::function<bool()> Gone,
                std::function<void()> SearchAgain);

    // A run starts: the old reports and the empty list's notice go. Gives the run's number.
    int BeginRun();
    // A result page of Run, with the parser's links before the search's filter changed them.
    void AddPage(int Run, const TLoadedPage &Page, const TStringList &Hyperlinks);
    // A run ended: an empty list says why, the rows where they stand, and an open report
    // window shows the reports.
    void EndRun();

    const std::vector<TPageReport> &Reports() const { return FReports; }

    // Opens the report window, or brings it to the front.
    void ShowReport();

signals:
    // The report window's "Audit these results" was pressed.
    void AuditRequested();
    // The report window's commands on one of its results (TSearchReportWindow).
    void FetchRequested(const QString &URL);
    void PageReportRequested(const QString &URL);

private:
    void RejectConsentAndSearchAgain();
    void ShowPage();

    QWidget *FWindow;
    TListView *FList;
    TWebBrowser *FBrowser;
    std::function<bool()> FGone;
    std::function<void()> FSearchAgain;
    TEmptyListNotice *FNotice;
    TRankingStrip *FStrip;
    QPointer<TSearchReportWindow> FReportWindow;
    std::vector<TPageReport> FReports;
    int FRun = 0;           // the number of the run that started last
    unsigned FLoadEnds = 0; // loads that the browser reported as ended, failed ones included
};
