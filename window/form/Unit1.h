// The main window: the search, the result list and the meta-tag inspector.
//
// The controls keep the names of the window's design (Unit1.ui); those whose name says
// nothing of their role:
//   Button1      Search              Button3    Stop
//   Edit2        the keyword box     Label3     the status text
//   ListView1    the result list     RichEdit1  the meta-tag view
//   RichEdit2    the hidden scratch copy of the view that the keyword colouring searches
//   WebBrowser1  the hidden page loader of the search
//
// Every handler runs on the window's thread. The long ones (Search, a click in the list) wait
// by processing window events (Waiting.h), so other handlers run nested inside them: Stop, a
// new search, another click. After each wait a handler first checks that the window still
// exists and is not closing (IsGone), and ends at once when it is gone.
#pragma once

#include "HTTPClient.h"
#include "MetaTags.h"
#include "PageInspection.h"
#include "ResultPageReport.h"
#include "Waiting.h"
#include "vxHTMLParser.h"

#include "ui_Unit1.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QMovie;
class TLastSearch;

class TForm1 : public QWidget, public Ui::Form1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The host of the web search; tests and the offline demo point it at a fixture server.
    QString SearchHost = QStringLiteral("www.google.com");

    bool StopRequested = false;
    bool NavigationDone = false;

    TvxHTMLParser vxHTMLParser1;
    THTTPClient IdHTTP1;

    // How many tags holding "meta" the page that the view lists had; the view lists the first
    // MetaTagListLimit of them.
    std::size_t PageMetaTagCount() const { return FPageMetaTagCount; }

    // Extra trusted certificates of the HTTPS fetch, for tests against a loopback server with a
    // certificate of their own; the program never sets it.
    std::string HTTPSCAFile;

public slots:
    void FormCreate();
    void Button1Click();
    void Button3Click();
    void ListView1Click();
    void WebBrowser1NavigateComplete2();
    // The row menu's "Get meta tags, following redirects (HTTPS where the site uses it)" for
    // the selected row: the click's work with the fetch that follows redirects.
    void GetMetaTagsOverHTTPS();
    // Opens the page report of the selected row (also Ctrl+I).
    void ShowPageReport();
    // Opens the search report of the last run (also Ctrl+R).
    void ShowSearchReport();
    // The search report's commands on one of its results, whatever the list holds: URL's page
    // fetched as by the row menu's command that follows redirects, then its page report; or
    // the page report of its last fetch.
    void GetMetaTagsOfResult(const QString &URL);
    void ShowResultPageReport(const QString &URL);

public:
    // The reports of the result pages of the last run, in the order searched.
    const std::vector<TPageReport> &SearchReports() const;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    enum class TRunEnd
    {
        Ended,
        WindowGone
    };

    static bool IsGone(const QPointer<TForm1> &Self);
    static TWaitEnd WaitFor(const QPointer<TForm1> &Self, const std::function<bool()> &Done,
                            int TimeoutMs);
    TRunEnd StopWithError(const QPointer<TForm1> &Self, const QString &Message);
    TRunEnd SearchPages(const QPointer<TForm1> &Self);
    TRunEnd SearchPage(const QPointer<TForm1> &Self, int Run, int Page, const QString &Keywords,
                       TStringList &ResultList);
    TLoadedPage LoadedPage(int Page, const QString &URL, std::string Body) const;
    TLoadedPage FailedPage(int Page, const QString &URL, std::string Reason) const;
    std::optional<QString> ReadBodyOuterHTML(const QPointer<TForm1> &Self);
    // Target, when given, is fetched instead of the selected row's URL.
    void InspectSelectedRow(TFetchCommand Command, const TPageFetch &PageFetch,
                            const QString &Target = {});
    std::optional<std::string> Fetch(const QPointer<TForm1> &Self, const TPageFetch &PageFetch,
                                     TInspection &Into);
    std::optional<TMetaTagScan> ScanMetaTags(const QPointer<TForm1> &Self, std::string Page);
    QString MetaTagLines(const TMetaTagScan &Scan);
    bool ColourKeywords(const QPointer<TForm1> &Self, const QString &Listing);
    void ShowFetchFailure(const std::string &Why);
    QTreeWidgetItem *SelectedRow() const;
    QString SelectedURL() const;
    void ShowBusy();
    void ShowIdle();

    QMovie *FBusyMovie = nullptr;
    TLastSearch *FLastSearch = nullptr;
    TPageInspections *FInspections = nullptr;
    bool FNavigationFailed = false;
    unsigned FNavigations = 0;
    bool FClosing = false;
    bool FCentred = false;
    std::size_t FPageMetaTagCount = 0;
    bool FFilling = false;
    struct TWaitingCommand
    {
        TFetchCommand Command;
        QString Target;
    };
    std::optional<TWaitingCommand> FWaitingCommand; // to run once the view is filled
    // Declared after IdHTTP1: its destructor ends the fetches that use the client.
    TWorkerPool FWorkers;
};
