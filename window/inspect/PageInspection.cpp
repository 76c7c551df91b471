/*
 * Fetches a result row's page into a TInspection record and keeps those records for the result
 * list and the page report. PlainFetch and FollowingFetch return callables that run a GET under a
 * cancel flag, record the answer's headers and hops into the inspection, and return the body;
 * ReadFacts and RecordFailure fill in the rest. TPageInspections stores each finished inspection
 * by URL and on its row, sets the row's warning icon and tooltips from the failure text, and hands
 * inspections to a page report window that it creates on first use and then reuses.
 */
#include "PageInspection.h"

#include "ErrorGuard.h"
#include "HTTPClient.h"
#include "PageReportWindow.h"
#include "RenderComparison.h"
#include "ReportWindowFrame.h"
#include "Text.h"

#include <QApplication>
#include <QKeySequence>
#include <QScopeGuard>
#include <QShortcut>
#include <QStyle>
#include <QTextDocument>
#include <QTreeWidget>

#include <string_view>

// Registering the shared pointer type lets a QVariant carry it, so a row can keep its inspection
// in its item data.
Q_DECLARE_METATYPE(std::shared_ptr<const TInspection>)

namespace {

// Where a row keeps its last inspection: column 0, beside the rank.
constexpr int InspectionRole = Qt::UserRole + 1;
// The column whose cell shows the warning icon: the URL's.
constexpr int IconColumn = 1;

// The start of Body up to PageFactsLimit bytes, cut before its first "<" past the
// PageFactsTagLimit-th; a "<" that starts no tag only makes the part shorter.
std::string_view FactsPart(std::string_view Body)
{
    // Worked case, if PageFactsTagLimit were 2: in "a<b<c<d" the "<" signs sit at 1, 3 and 5, and
    // the third one, found when Tags is 2, cuts the part to "a<b<c".
    Body = Body.substr(0, PageFactsLimit);
    std::size_t At = 0;
    for (std::size_t Tags = 0;; ++Tags) {
        At = Body.find('<', At);
        if (At == std::string_view::npos)
            return Body;
        if (Tags == PageFactsTagLimit)
            return Body.substr(0, At);
        ++At;
    }
}

} // namespace

void ReadFacts(const std::string &Body, TInspection &Into)
{
    const std::string_view Part = FactsPart(Body);
    // The page counts as arrived even when reading its facts fails; BodyBytes against FactsBytes
    // shows how much of the body was read.
    Into.PageArrived = true;
    Into.BodyBytes = Body.size();
    Into.FactsBytes = Part.size();
    try {
        // Only a facts error is caught and kept as FactsFailure; any other exception passes on to
        // the caller.
        Into.Facts = ReadPageFacts(Part, Into.Headers);
    } catch (const TPageFactsError &Error) {
        Into.FactsFailure = Error.what();
    }
}

// The hops, final URL and headers are moved out of Page, but Body is left in place, which is why
// RecordPage can still read it afterwards.
void RecordAnswer(TFetchedPage &Page, TInspection &Into)
{
    Into.Hops = std::move(Page.Hops);
    Into.FinalURL = std::move(Page.FinalURL);
    Into.Headers = std::move(Page.Headers);
    Into.HeaderFields = std::move(Page.HeaderFields);
    Into.Milliseconds = Page.Milliseconds;
}

void RecordPage(TFetchedPage &Page, TInspection &Into)
{
    RecordAnswer(Page, Into);
    ReadFacts(Page.Body, Into);
}

QString CommandName(TFetchCommand Command)
{
    switch (Command) {
    case TFetchCommand::MetaTags:
        return QStringLiteral("Get meta tags");
    case TFetchCommand::HTTPSMetaTags:
        return QStringLiteral("Get meta tags, following redirects (HTTPS where the site uses it)");
    }
    // Reached only for a value that matches no case; the name is then empty.
    return {};
}

TPageFetch PlainFetch(THTTPClient &Client)
{
    // The returned function refers to Client, so it must not run after the client is gone.
    return [&Client](const std::string &URL, const std::atomic<bool> &Cancel, TInspection &Into) {
        THTTPAnswerHeader Header;
        // What the GET read goes into the inspection also when it fails.
        const auto KeepHeader = qScopeGuard([&] {
            if (Header.Status == 0)
                return;
            // Version holds two digits, so 11 gives "HTTP/1.1 200 OK"; trimmed drops the trailing
            // space left by an empty reason.
            Into.StatusLine = QStringLiteral("HTTP/%1.%2 %3 %4")
                                  .arg(Header.Version / 10)
                                  .arg(Header.Version % 10)
                                  .arg(Header.Status)
                                  .arg(QString::fromStdString(Header.Reason))
                                  .trimmed()
                                  .toStdString();
            std::string Location;
            for (const auto &[Name, Value] : Header.Fields) {
                // Names are lower-cased so that lookups such as "location" match any spelling;
                // with repeated Location fields the first is kept, while HeaderFields keeps the
                // fields as sent.
                Into.Headers.emplace_back(LowerCase(Name), Value);
                if (Into.Headers.back().first == "location" && Location.empty())
                    Location = Value;
            }
            Into.HeaderFields = std::move(Header.Fields);
            // The plain GET follows no redirect, so there is a single hop and the final URL is the
            // one asked for.
            Into.Hops = {{URL, Header.Status, Location}};
            Into.FinalURL = URL;
        });
        return Client.Get(URL, &Cancel, &Header);
    };
}

TPageFetch FollowingFetch(std::string CAFile)
{
    return [CAFile = std::move(CAFile)](const std::string &URL, const std::atomic<bool> &Cancel,
                                        TInspection &Into) {
        // If FetchPage throws, nothing is recorded here, and RecordFailure fills the hop from the
        // error; the CA file is a copy held by the returned function.
        TFetchedPage Page = FetchPage(URL, {CAFile, &Cancel});
        RecordAnswer(Page, Into);
        return std::move(Page.Body);
    };
}

void RecordFailure(const std::exception &Error, TInspection &Into)
{
    // An error that is not an HTTP error keeps only its message.
    const auto *HTTP = dynamic_cast<const THTTPError *>(&Error);
    if (!HTTP) {
        Into.Failure = Error.what();
        return;
    }
    const THTTPFailure &Failure = HTTP->Failure();
    // The explanation is worded differently for the command that follows redirects.
    Into.Failure = ExplainFailure(Failure, Into.Command == TFetchCommand::HTTPSMetaTags);
    // The plain GET has recorded the answer it read already.
    if (Failure.Status == 0 || !Into.Hops.empty())
        return;
    Into.Hops.push_back({Failure.URL, Failure.Status, Failure.Location});
    Into.FinalURL = Failure.URL;
    // Only these three fields of the failure become headers, each under its lower-case name and
    // only when it is not empty.
    for (const auto &[Name, Value] :
         {std::pair<const char *, const std::string &>{"server", Failure.Server},
          {"retry-after", Failure.RetryAfter},
          {"cf-mitigated", Failure.CfMitigated}})
        if (!Value.empty())
            Into.Headers.emplace_back(Name, Value);
}

QString PlainToolTip(const std::string &Text)
{
    const QString Tip = QString::fromStdString(Text);
    // Qt would render text that looks like markup as rich text, so such text is escaped and
    // wrapped in a pre-wrap paragraph to show it as written, line breaks included.
    if (!Qt::mightBeRichText(Tip))
        return Tip;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + Tip.toHtmlEscaped() +
           QStringLiteral("</p>");
}

std::string NoMetaTagSentence()
{
    return "The page holds no tag that contains \"meta\".";
}

TPageInspections::TPageInspections(QWidget *Window, QTreeWidget *List)
    : QObject(Window), FWindow(Window), FList(List)
{
    auto *ReportKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), Window);
    connect(ReportKey, &QShortcut::activated, this, &TPageInspections::ShowReport);
}

QPersistentModelIndex TPageInspections::RowOf(QTreeWidgetItem *Row) const
{
    // A persistent index follows the row when rows before it are inserted or removed and becomes
    // invalid if the row goes; a row not in the list gives index -1, which is also invalid.
    return QPersistentModelIndex(FList->model()->index(FList->indexOfTopLevelItem(Row), 0));
}

void TPageInspections::Record(const QPersistentModelIndex &Row, TInspection Inspection)
{
    // One shared, immutable record is kept by the URL map, the row and the report; a later
    // inspection of the same URL replaces the map's entry.
    auto Kept = std::make_shared<const TInspection>(std::move(Inspection));
    FByURL[Kept->URL] = Kept;
    // With no valid row left, the inspection stays reachable only by its URL.
    if (!Row.isValid())
        return;
    QTreeWidgetItem *Item = FList->topLevelItem(Row.row());
    const QString Why = PlainToolTip(Kept->Failure);
    // The icon appears only when there is failure text; an empty text clears an icon left by an
    // earlier inspection, and every column gets the same tooltip.
    Item->setIcon(IconColumn, Why.isEmpty()
                                  ? QIcon()
                                  : FList->style()->standardIcon(QStyle::SP_MessageBoxWarning));
    for (int Column = 0; Column < FList->columnCount(); ++Column)
        Item->setToolTip(Column, Why);
    Item->setData(0, InspectionRole, QVariant::fromValue(Kept));
    // An open report is refreshed only when this is the selected row; column 1 holds the row's
    // URL.
    if (FReportWindow && FReportWindow->isVisible() && Item == SelectedRow())
        FReportWindow->ShowInspection(Item->text(1), Kept);
}

std::shared_ptr<const TInspection> TPageInspections::Of(const QTreeWidgetItem &Row)
{
    // A row that was never inspected holds no data and yields a null pointer.
    return Row.data(0, InspectionRole).value<std::shared_ptr<const TInspection>>();
}

QTreeWidgetItem *TPageInspections::SelectedRow() const
{
    const QList<QTreeWidgetItem *> Rows = FList->selectedItems();
    return Rows.isEmpty() ? nullptr : Rows.first();
}

void TPageInspections::ShowReport()
{
    const QTreeWidgetItem *Row = SelectedRow();
    // With no row selected, the report opens with an empty URL and no inspection.
    ShowInReport(Row ? Row->text(1) : QString(), Row ? Of(*Row) : nullptr);
}

void TPageInspections::ShowReportOf(const QString &URL)
{
    const auto Found = FByURL.find(URL.toStdString());
    ShowInReport(URL, Found == FByURL.end() ? nullptr : Found->second);
}

void TPageInspections::ShowInReport(const QString &URL,
                                    std::shared_ptr<const TInspection> Inspection)
{
    // The report window is created once, as a child of the main window, and reused for every later
    // report.
    Guarded([&] {
        if (!FReportWindow)
            FReportWindow = new TPageReportWindow(FWindow);
        FReportWindow->ShowInspection(URL, std::move(Inspection));
        ShowReportWindow(*FReportWindow);
    });
}

bool TPageInspections::RenderInReport(bool Phone)
{
    // Returns true when there is nothing to render (no window or no selected row), otherwise
    // whether the row's page has arrived; on false, RenderPage in Unit1.cpp fetches the row over
    // HTTPS.
    ShowReport();
    const QTreeWidgetItem *Row = SelectedRow();
    if (!FReportWindow || !Row)
        return true;
    FReportWindow->Render(Phone);
    const std::shared_ptr<const TInspection> Fetched = Of(*Row);
    return Fetched && Fetched->PageArrived;
}
