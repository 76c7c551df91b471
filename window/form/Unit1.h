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
// Every handler runs on the window's thread. The two long ones, Search and a click in the
// list, are flows of their own (TSearchRun, TRowInspection) that wait by processing window
// events, so other handlers run nested inside them; FormFlow.h says how they keep to that.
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

#include <memory>
#include <string>
#include <vector>

class QMovie;
class TAuditWindow;
class TLastSearch;
class TPageInspections;
class TRowInspection;
class TSearchRun;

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
    std::size_t PageMetaTagCount() const;

    // Extra trusted certificates of the HTTPS fetch, for tests and the offline demo against a
    // loopback server with a certificate of their own; sorvane never sets it. Every fetch that
    // follows redirects uses it: the row's HTTPS command, the audit, the URL dialog.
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
    // Open it and render the selected row's page there beside the page as fetched, as a
    // desktop browser or as a phone; a row not fetched yet is fetched over HTTPS first.
    void RenderPage();
    void RenderPageAsPhone();
    // Opens the search report of the last run (also Ctrl+R).
    void ShowSearchReport();
    // Opens the audit of the last run's results (also Ctrl+Shift+A).
    void ShowAudit();
    // Asks for a URL and opens the page report of it (also Ctrl+L).
    void ShowPageReportForURL();
    // The search report's commands on one of its results, whatever the list holds: URL's page
    // fetched as by the row menu's command that follows redirects, then its page report; or
    // the page report of its last fetch.
    void GetMetaTagsOfResult(const QString &URL);
    void ShowResultPageReport(const QString &URL);

public:
    // The reports of the result pages of the last run, in the order searched.
    const std::vector<TPageReport> &SearchReports() const;

    // The window is closing: a flow that resumes after a wait ends without touching it.
    bool IsClosing() const { return FClosing; }

    // The status row's busy and idle pictures.
    void ShowBusy();
    void ShowIdle();

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    QMovie *FBusyMovie = nullptr;
    TLastSearch *FLastSearch = nullptr;
    TPageInspections *FInspections = nullptr;
    QPointer<TAuditWindow> FAuditWindow;
    bool FClosing = false;
    bool FCentred = false;
    std::unique_ptr<TSearchRun> FSearchRun;
    // Declared after IdHTTP1: its worker threads end the fetches that use the client.
    std::unique_ptr<TRowInspection> FRowInspection;
};
