// What the inspector keeps of each fetch of a result row, and what it tells of it.
//
// Both commands of a row fetch its page on a worker thread: "Get meta tags" (the list's
// click) by the window's plain GET, which follows no redirect and speaks no TLS, and "Get
// meta tags, following redirects (HTTPS where the site uses it)" by FetchPage, which fetches
// http:// over http and https:// over TLS. The worker also reads the page's facts
// (PageFacts.h), since the HTML5 parser takes seconds over a deeply nested hostile page.
// The outcome, a TInspection, goes onto the row that was fetched: a failed one shows the
// standard warning icon and, as the row's tooltip, a sentence that says why; the page report
// window (TPageReportWindow, also Ctrl+I) shows the selected row's last one in full.
#pragma once

#include "HTTPError.h"
#include "PageFacts.h"
#include "PageFetch.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class THTTPClient;
class TPageReportWindow;

enum class TFetchCommand
{
    MetaTags,      // the list's click: the plain GET
    HTTPSMetaTags, // FetchPage, over http or https, following redirects
};

// The command's name as its menu entry shows it.
QString CommandName(TFetchCommand Command);

// The facts are read from at most this many bytes and tags of the page; a head lies far inside
// them. The parser's time grows with the square of the nesting: thousands of nested elements
// take seconds, and a fetch waits for its facts (a window that closes, too). The first 4096
// tags nested as deep as they go take about half a second.
inline constexpr std::size_t PageFactsLimit = 2 * 1024 * 1024;
inline constexpr std::size_t PageFactsTagLimit = 4096;

// One fetch of a row's page, as the page report shows it.
struct TInspection
{
    std::string URL; // as asked
    TFetchCommand Command = TFetchCommand::MetaTags;
    std::vector<THop> Hops;
    std::string FinalURL;
    std::vector<std::pair<std::string, std::string>> Headers; // names lower-cased
    // The last answer's status line and header fields as read (names as the server wrote them
    // where the fetch keeps them); empty when none arrived.
    std::string StatusLine;
    std::vector<std::pair<std::string, std::string>> HeaderFields;
    // Why the fetch shows the failure message, for a user to act on; empty when it listed tags.
    std::string Failure;
    bool PageArrived = false;
    std::int64_t Milliseconds = -1; // to the last byte; -1 when the fetch does not tell
    std::size_t BodyBytes = 0;
    std::size_t FactsBytes = 0; // the facts come from the page's first FactsBytes bytes
    TPageFacts Facts;
    std::string FactsFailure; // why the page's facts could not be read; empty when they were
};

// The worker's part of a command: fetches URL, fills Into with what the answer says, and
// gives the body; throws what the fetch throws. It ends soon once Cancel turns true. The
// page's facts are read apart (ReadFacts), beside the scan of its tags.
using TPageFetch = std::function<std::string(const std::string &URL,
                                             const std::atomic<bool> &Cancel, TInspection &Into)>;

// The fetch of "Get meta tags": Client.Get, whose only hop is the URL with the status it read.
TPageFetch PlainFetch(THTTPClient &Client);
// The fetch of the command that follows redirects. CAFile: see TFetchOptions.
TPageFetch FollowingFetch(std::string CAFile);

// Records the arrival of Body in Into with the facts of its first PageFactsLimit bytes and
// PageFactsTagLimit tags, or why they could not be read.
void ReadFacts(const std::string &Body, TInspection &Into);
// Records what FetchPage gave in Into but the facts of its body; Page keeps only its body.
void RecordAnswer(TFetchedPage &Page, TInspection &Into);
// RecordAnswer, and the facts of the body.
void RecordPage(TFetchedPage &Page, TInspection &Into);

// Records a fetch that threw Error in Into: ExplainFailure's sentence for a THTTPError (with
// the failing answer as the last hop and its headers), else the error's own text.
void RecordFailure(const std::exception &Error, TInspection &Into);

// Text as a tooltip shows it: Qt shows a tooltip that looks like markup as rich text, so such
// a one is given escaped.
QString PlainToolTip(const std::string &Text);

// The sentence for a page that arrived but holds no tag that contains "meta".
std::string NoMetaTagSentence();

class TPageInspections : public QObject
{
    Q_OBJECT

public:
    TPageInspections(QWidget *Window, QTreeWidget *List);

    // The row that a fetch is for; it is looked up again when the fetch ends, since a search
    // nested in the wait may have cleared the list.
    QPersistentModelIndex RowOf(QTreeWidgetItem *Row) const;
    // Keeps Inspection on Row (when it is still listed) and shows its outcome there; an open
    // report of that row shows the new one. It is kept by its URL too, for the search report's
    // fetches of results that the list may not hold (Row is then invalid).
    void Record(const QPersistentModelIndex &Row, TInspection Inspection);
    // The last inspection of Row, or null.
    static std::shared_ptr<const TInspection> Of(const QTreeWidgetItem &Row);

    // Opens the report of the selected row, or brings it to the front (also Ctrl+I).
    void ShowReport();
    // Opens it and renders the selected row's page there, as a phone when Phone; false when
    // the row has not been fetched yet, and the render waits for its fetch.
    bool RenderInReport(bool Phone);
    // Opens the report of the last fetch of URL, whatever the list holds.
    void ShowReportOf(const QString &URL);

private:
    QTreeWidgetItem *SelectedRow() const;
    void ShowInReport(const QString &URL, std::shared_ptr<const TInspection> Inspection);

    QWidget *FWindow;
    QTreeWidget *FList;
    QPointer<TPageReportWindow> FReportWindow;
    std::map<std::string, std::shared_ptr<const TInspection>> FByURL; // the last fetch of each
};
