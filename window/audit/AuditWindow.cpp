/*
 * Builds the audit's table and drives it through a run. Audit gives every target a row holding its
 * position and URL and starts a TAuditRun. On each PageDone, ShowPage stores the inspection on the
 * row's Position cell, fills the other cells from Cells, and passes arrived pages to FRenders when
 * rendering is asked for. ShowRendered fills the last column, and End labels the rows that still
 * have no inspection. Rows are found through the target index kept under TargetRole, because
 * sorting moves them, and sorting is switched off around every write to a row.
 */
#include "AuditWindow.h"

#include "AuditRenders.h"
#include "AuditRun.h"
#include "ErrorGuard.h"
#include "MetaTags.h"
#include "PageAudit.h"
#include "PageInspection.h"
#include "PageReportWindow.h"
#include "ReportWindowFrame.h"
#include "SnippetPreview.h"
#include "SortableCell.h"
#include "TableCopies.h"
#include "WebBrowser.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

// Lets the shared inspection be stored in a QVariant under InspectionRole and read back by
// InspectionOf.
Q_DECLARE_METATYPE(std::shared_ptr<const TInspection>)

namespace {

using enum TAuditWindow::TColumn;

// One title per TColumn, in its order; SetUpTable indexes this list by column number up to
// ColumnCount.
const QStringList ColumnTitles = {QStringLiteral("Position"),
                                  QStringLiteral("URL"),
                                  QStringLiteral("Status"),
                                  QStringLiteral("Time (ms)"),
                                  QStringLiteral("Size"),
                                  QStringLiteral("Title"),
                                  QStringLiteral("Title width"),
                                  QStringLiteral("Description"),
                                  QStringLiteral("Description width"),
                                  QStringLiteral("H1"),
                                  QStringLiteral("Canonical"),
                                  QStringLiteral("Indexable"),
                                  QStringLiteral("hreflang"),
                                  QStringLiteral("Open Graph"),
                                  QStringLiteral("Structured data"),
                                  QStringLiteral("Keywords in"),
                                  QStringLiteral("Changed by scripts")};

// Where a row keeps the index of its result among the targets, and its inspection.
constexpr int TargetRole = Qt::UserRole + 1;
// Holds nothing until the page's outcome arrives, which InspectionOf and End read as "still being
// fetched".
constexpr int InspectionRole = Qt::UserRole + 2;

const QColor MarkColour(255, 214, 214);

// A cell of the audit, which a site's owner may be asked to look at.
class TAuditCell : public TSortableCell
{
public:
    using TSortableCell::TSortableCell;

    // Marks the cell for a site's owner to look at, with Why as its tooltip.
    TAuditCell *Marked(const QString &Why)
    {
        // Returns the cell itself, so that Verdict and Cells can make and mark a cell in one
        // expression.
        setBackground(MarkColour);
        setToolTip(Why);
        return this;
    }
};

// The cell of a title's or a description's width, marked past Limit or when it is empty.
TAuditCell *WidthCell(const QString &Value, int Pixels, int Limit, const QString &What)
{
    // Characters are counted as code points through toUcs4, so a character outside the BMP counts
    // once and not as two UTF-16 units; a 3-letter title 20 px wide reads "3 chars, 20 px".
    auto *Cell = new TAuditCell(
        QStringLiteral("%1 chars, %2 px").arg(Value.toUcs4().size()).arg(Pixels), Pixels);
    // An empty value is marked as missing before its width is checked; a width exactly at Limit is
    // not marked.
    if (Value.isEmpty())
        return Cell->Marked(QStringLiteral("The page has no %1.").arg(What));
    if (Pixels > Limit)
        return Cell->Marked(
            QStringLiteral("Wider than %1 px: the result cuts the %2.").arg(Limit).arg(What));
    return Cell;
}

TAuditCell *Verdict(const std::string &Reasons)
{
    // No reasons means indexable; otherwise the reasons, on one line, follow "no: " and also serve
    // as the tooltip.
    if (Reasons.empty())
        return new TAuditCell(QStringLiteral("yes"));
    return (new TAuditCell(QStringLiteral("no: ") + OneLine(Reasons)))->Marked(OneLine(Reasons));
}

// The cells of a row whose page arrived or failed, by column; a column left out is empty.
std::vector<std::pair<int, TAuditCell *>> Cells(const TInspection &Page,
                                                const std::vector<std::string> &Keywords)
{
    const TPageFacts &Facts = Page.Facts;
    // Status is the last hop's, or 0 when no hop was recorded; URL is the final URL when one is
    // recorded, and indexability, canonical and keywords are judged against it.
    const int Status = Page.Hops.empty() ? 0 : Page.Hops.back().Status;
    const std::string URL = Page.FinalURL.empty() ? Page.URL : Page.FinalURL;
    std::vector<std::pair<int, TAuditCell *>> Row;
    // An answer of an error status is the page's status, not a failure of the fetch.
    const bool ErrorStatus = Status >= 300;
    const QString Hops = OneLine(HopsText(Page.Hops));
    // Failure empty, or status of 300 and up: the hops alone; failure with hops below 300: "hops,
    // failed"; failure with no hops: "failed". A non-empty Failure marks the cell either way, and
    // a row without hops gets no numeric value.
    auto *StatusCell =
        new TAuditCell(Page.Failure.empty() || ErrorStatus ? Hops
                       : Hops.isEmpty()                    ? QStringLiteral("failed")
                                                           : Hops + QStringLiteral(", failed"),
                       Page.Hops.empty() ? std::nullopt : std::optional<double>(Status));
    if (!Page.Failure.empty())
        StatusCell->Marked(OneLine(Page.Failure));
    Row.emplace_back(cStatus, StatusCell);
    // A negative time leaves the Time column empty.
    if (Page.Milliseconds >= 0)
        Row.emplace_back(
            cTime, new TAuditCell(QString::number(Page.Milliseconds), double(Page.Milliseconds)));
    // When no page arrived, only Status, Time and Indexable are filled. Indexable then gives
    // NotIndexableReasons for an error status, and the fetch's failure otherwise.
    if (!Page.PageArrived) {
        Row.emplace_back(cIndexable,
                         Verdict(ErrorStatus ? NotIndexableReasons(Status, Page.Headers, Facts, URL)
                                             : Page.Failure));
        return Row;
    }
    Row.emplace_back(cSize,
                     new TAuditCell(QString::number(Page.BodyBytes), double(Page.BodyBytes)));
    Row.emplace_back(cIndexable, Verdict(NotIndexableReasons(Status, Page.Headers, Facts, URL)));
    // When the facts could not be read, Size and Indexable are still filled, and Title alone
    // carries the failure, marked with it; the remaining fact columns stay empty.
    if (!Page.FactsFailure.empty()) {
        Row.emplace_back(
            cTitle,
            (new TAuditCell(OneLine(Page.FactsFailure)))->Marked(OneLine(Page.FactsFailure)));
        return Row;
    }
    const QString Title = OneLine(Facts.Title), Description = OneLine(Facts.Description);
    Row.emplace_back(cTitle, new TAuditCell(Title));
    Row.emplace_back(cTitleWidth, WidthCell(Title, TitlePixels(Title), TitlePixelLimit,
                                            QStringLiteral("title")));
    Row.emplace_back(cDescription, new TAuditCell(Description));
    Row.emplace_back(cDescriptionWidth,
                     WidthCell(Description, DescriptionPixels(Description), DescriptionPixelLimit,
                               QStringLiteral("description")));
    // Shows "0" when there is no H1, else the count and the first H1, e.g. "2: Welcome", which is
    // marked because there are two.
    auto *H1 = new TAuditCell(
        Facts.H1Count == 0
            ? QStringLiteral("0")
            : QStringLiteral("%1: %2").arg(Facts.H1Count).arg(OneLine(Facts.FirstH1)),
        double(Facts.H1Count));
    Row.emplace_back(cH1, Facts.H1Count > 1 ? H1->Marked(QStringLiteral("More than one H1.")) : H1);
    Row.emplace_back(cCanonical, new TAuditCell(OneLine(CanonicalText(Facts.Canonical, URL))));
    Row.emplace_back(cHrefLang, new TAuditCell(QString::number(Facts.HrefLang.size()),
                                               double(Facts.HrefLang.size())));
    Row.emplace_back(cOpenGraph, new TAuditCell(OneLine(OpenGraphText(Facts))));
    Row.emplace_back(cStructuredData, new TAuditCell(OneLine(StructuredDataText(Facts))));
    Row.emplace_back(cKeywordsIn, new TAuditCell(OneLine(KeywordsInText(Keywords, Facts, URL))));
    return Row;
}

// Rows are selected whole and never edited; the custom menu policy makes a right-click emit
// customContextMenuRequested, which the window connects to ShowRowMenu.
void SetUpTable(QTableWidget &Table)
{
    Table.setColumnCount(ColumnCount);
    Table.setHorizontalHeaderLabels(ColumnTitles);
    Table.setSelectionBehavior(QAbstractItemView::SelectRows);
    Table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    Table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table.setContextMenuPolicy(Qt::CustomContextMenu);
    Table.setWordWrap(false);
    Table.verticalHeader()->hide();
    // The row height is the font's line height plus 6 px.
    Table.verticalHeader()->setDefaultSectionSize(Table.fontMetrics().height() + 6);
    // Room for a title and its sort mark; the cells of web texts get a sample's room, the
    // widths their "102 chars, 865 px".
    for (int Column = 0; Column < ColumnCount; ++Column)
        Table.setColumnWidth(Column,
                             Table.fontMetrics().horizontalAdvance(ColumnTitles[Column]) + 30);
    // The web-text columns get the width of 14 "M"s, replacing their title width.
    for (const int Column : {cURL, cTitle, cDescription, cH1, cCanonical})
        Table.setColumnWidth(Column,
                             Table.fontMetrics().horizontalAdvance(QStringLiteral("M")) * 14);
    for (const int Column : {cStatus, cTitleWidth, cDescriptionWidth, cIndexable})
        Table.setColumnWidth(
            Column,
            Table.fontMetrics().horizontalAdvance(QStringLiteral("102 chars, 865 px")) + 16);
    // The last column, "Changed by scripts", takes what room is left.
    Table.horizontalHeader()->setStretchLastSection(true);
}

} // namespace

TAuditWindow::TAuditWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    SetUpReportWindow(*this, QStringLiteral("Audit - Sorvane"), QSize(1180, 620));
    setObjectName(QStringLiteral("Audit"));
    Table = new QTableWidget(this);
    Table->setAccessibleName(QStringLiteral("Audited pages"));
    SetUpTable(*Table);
    Progress = new QProgressBar(this);
    Progress->setTextVisible(false);
    Count = new QLabel(this);
    StopButton = new QPushButton(QStringLiteral("Stop"), this);
    CopyAll = new QPushButton(QStringLiteral("Copy all"), this);
    CopyMarkdown = new QPushButton(QStringLiteral("Copy all as Markdown"), this);
    connect(StopButton, &QPushButton::clicked, this, &TAuditWindow::Stop);
    connect(CopyAll, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(TabSeparatedTable(*Table)); });
    connect(CopyMarkdown, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(MarkdownRows(*Table)); });
    connect(Table, &QWidget::customContextMenuRequested, this, &TAuditWindow::ShowRowMenu);
    RenderPages = new QCheckBox(QStringLiteral("Render pages too"), this);
    // FRenders is a child of the window, so Qt deletes it with the window.
    FRenders = new TAuditRenders([this] { return PageLoaderOf(*this); }, this);
    connect(FRenders, &TAuditRenders::Rendered, this, &TAuditWindow::ShowRendered);

    auto *Status = new QHBoxLayout;
    Status->addWidget(Progress, 1);
    Status->addWidget(Count);
    Status->addWidget(RenderPages);
    Status->addWidget(StopButton);
    auto *Buttons = new QHBoxLayout;
    Buttons->addWidget(CopyAll);
    Buttons->addWidget(CopyMarkdown);
    Buttons->addStretch();
    AddCloseButton(*this, *Buttons);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Status);
    Layout->addWidget(Table, 1);
    Layout->addLayout(Buttons);
}

TAuditWindow::~TAuditWindow() = default;

void TAuditWindow::Audit(std::vector<TAuditTarget> Targets, std::vector<std::string> Keywords,
                         std::string CAFile)
{
    // Resetting FRun destroys the old run, whose destructor cancels and joins its thread, before
    // the table is rebuilt; Clear likewise drops the old audit's renders.
    FRun.reset();
    FRenders->Clear();
    FTargets = std::move(Targets);
    FKeywords = std::move(Keywords);
    FDone = 0;
    // Sorting stays off while rows are filled, so that a row does not move between its setItem
    // calls; it is turned back on and sorted by position afterwards.
    Table->setSortingEnabled(false);
    Table->clearContents();
    Table->setRowCount(int(FTargets.size()));
    std::vector<std::string> URLs;
    for (std::size_t I = 0; I < FTargets.size(); ++I) {
        const int Row = int(I);
        auto *Position =
            new TAuditCell(QString::number(FTargets[I].Position), FTargets[I].Position);
        // The target's index travels with its row, so RowOf can find it after any sort.
        Position->setData(TargetRole, qulonglong(I));
        Table->setItem(Row, cPosition, Position);
        Table->setItem(Row, cURL, new TAuditCell(OneLine(FTargets[I].URL)));
        Table->setItem(Row, cStatus, new TAuditCell(QStringLiteral("fetching")));
        URLs.push_back(FTargets[I].URL);
    }
    Table->setSortingEnabled(true);
    Table->sortItems(cPosition);
    // The range is at least 0 to 1, because a QProgressBar with 0 to 0 shows a busy indicator
    // instead of progress.
    Progress->setRange(0, std::max<int>(1, int(FTargets.size())));
    Progress->setValue(0);
    ShowCount();
    StopButton->setEnabled(!FTargets.empty());
    // With no targets no run is made: End runs at once, so Finished is still emitted and Running
    // stays false because FRun is null.
    if (FTargets.empty()) {
        End(QString());
        return;
    }
    // The run's thread starts at once, but its outcomes arrive as queued calls that run only after
    // Audit has returned to the event loop, so connecting here loses none of them.
    FRun = std::make_unique<TAuditRun>(std::move(URLs), std::move(CAFile));
    connect(FRun.get(), &TAuditRun::PageDone, this, &TAuditWindow::ShowPage);
    connect(FRun.get(), &TAuditRun::Finished, this, &TAuditWindow::End);
}

bool TAuditWindow::Running() const
{
    // False when no run was made, or once the run's End has run.
    return FRun && FRun->Running();
}

void TAuditWindow::Stop()
{
    // Cancel only asks; the run's Finished arrives later through End, which then marks the rows
    // without an inspection.
    if (FRun)
        FRun->Cancel();
    FRenders->Clear();
}

std::shared_ptr<const TInspection> TAuditWindow::InspectionOf(int Row) const
{
    const QTableWidgetItem *Position = Table->item(Row, cPosition);
    // Null for a row without a Position cell, or whose page has not arrived yet.
    return Position ? Position->data(InspectionRole).value<std::shared_ptr<const TInspection>>()
                    : nullptr;
}

void TAuditWindow::ShowPage(std::size_t Index, std::shared_ptr<const TInspection> Inspection)
{
    Guarded([&] {
        // A target without a row is not shown, but it is still counted as done.
        if (const int Row = RowOf(Index); Row >= 0) {
            Table->setSortingEnabled(false);
            // The inspection is stored before the cells are written, so InspectionOf already
            // treats the row as arrived.
            Table->item(Row, cPosition)->setData(InspectionRole, QVariant::fromValue(Inspection));
            for (const auto &[Column, Cell] : Cells(*Inspection, FKeywords))
                Table->setItem(Row, Column, Cell);
            // Only pages that arrived are rendered, and only if the box is checked when the page
            // arrives; "rendering" stays until ShowRendered replaces it.
            if (RenderPages->isChecked() && Inspection->PageArrived) {
                Table->setItem(Row, cChangedByScripts, new TAuditCell(QStringLiteral("rendering")));
                FRenders->Add(Index, Inspection);
            }
            Table->setSortingEnabled(true);
        }
        ++FDone;
        Progress->setValue(int(FDone));
        ShowCount();
    });
}

// The table's row of the Index-th target, wherever sorting put it; -1 when there is none.
int TAuditWindow::RowOf(std::size_t Index) const
{
    // A linear search that reads every row's Position cell, which Audit sets for each row.
    for (int Row = 0; Row < Table->rowCount(); ++Row)
        if (Table->item(Row, cPosition)->data(TargetRole).toULongLong() == Index)
            return Row;
    return -1;
}

void TAuditWindow::ShowRendered(std::size_t Index, int Changed, const QString &Details)
{
    const int Row = RowOf(Index);
    if (Row < 0)
        return;
    // -1 shows "failed"; any count is shown with its number as the cell's value.
    auto *Cell = Changed < 0 ? new TAuditCell(QStringLiteral("failed"))
                             : new TAuditCell(QString::number(Changed), Changed);
    // Only 0 is left unmarked: a count such as 3 is marked with its three lines, and a failure
    // with its reason.
    if (Changed != 0)
        Cell->Marked(PlainToolTip(Details.toStdString()));
    // Sorting is paused so that the row does not move while its cell is set.
    Table->setSortingEnabled(false);
    Table->setItem(Row, cChangedByScripts, Cell);
    Table->setSortingEnabled(true);
}

void TAuditWindow::ShowCount()
{
    // For example "12 of 20 pages".
    Count->setText(QStringLiteral("%1 of %2 pages").arg(FDone).arg(FTargets.size()));
}

void TAuditWindow::End(const QString &Failure)
{
    StopButton->setEnabled(false);
    // Rows still without an inspection remain only when the run was stopped or could not fetch at
    // all; an empty Failure labels them "stopped", otherwise they get the failure's text.
    const QString Left = Failure.isEmpty() ? QStringLiteral("stopped") : Failure;
    for (int Row = 0; Row < Table->rowCount(); ++Row)
        if (!InspectionOf(Row))
            Table->item(Row, cStatus)->setText(Left);
    // Emitted at every end, including an audit with no targets.
    emit Finished();
}

void TAuditWindow::ShowRowMenu(const QPoint &At)
{
    // A click below the last row gives -1, and then no menu is shown.
    const int Row = Table->rowAt(At.y());
    if (Row < 0)
        return;
    // The URL is the cell's text, the one-line form of the target's URL.
    const QString URL = Table->item(Row, cURL)->text();
    QMenu Menu(this);
    Menu.addAction(QStringLiteral("Open in browser"), this,
                   [URL] { QDesktopServices::openUrl(QUrl(URL)); });
    Menu.addAction(QStringLiteral("Copy URL"), this,
                   [URL] { QApplication::clipboard()->setText(URL); });
    // Page report stays disabled until the row's page has arrived.
    Menu.addAction(QStringLiteral("Page report"), this, [this, Row] { ShowPageReport(Row); })
        ->setEnabled(InspectionOf(Row) != nullptr);
    Menu.exec(Table->viewport()->mapToGlobal(At));
}

void TAuditWindow::ShowPageReport(int Row)
{
    Guarded([&] {
        // The report window is made once, as a child of this one, and reused; QPointer becomes
        // null again if it is deleted, and then a new one is made.
        if (!FReportWindow)
            FReportWindow = new TPageReportWindow(this);
        FReportWindow->ShowInspection(Table->item(Row, cURL)->text(), InspectionOf(Row));
        ShowReportWindow(*FReportWindow);
    });
}

void TAuditWindow::closeEvent(QCloseEvent *Event)
{
    // Stop cancels without waiting; End is called later through the run's Finished.
    Stop();
    QWidget::closeEvent(Event);
}

// Organic results are numbered 1, 2, 3 and on across all reports, so two pages of 10 give
// positions 1 to 20; a result's Target is used when it has one, else its Link.
std::vector<TAuditTarget> AuditTargets(const std::vector<TPageReport> &Reports,
                                       const std::vector<TAuditTarget> &Listed)
{
    std::vector<TAuditTarget> Targets;
    for (const TPageReport &Report : Reports)
        for (const TRankedResult &Result : Report.Results)
            if (Result.Kind == TResultKind::Organic)
                Targets.push_back(
                    {int(Targets.size()) + 1, Result.Target.empty() ? Result.Link : Result.Target});
    // Listed is used only when the reports hold no organic result at all.
    return Targets.empty() ? Listed : Targets;
}

void ShowAudit(QPointer<TAuditWindow> &Window, QWidget *Parent, std::vector<TAuditTarget> Targets,
               const QString &Keywords, const std::string &CAFile)
{
    // While an audit runs, the new Targets and Keywords are dropped and the window is only brought
    // to the front; keywords are split at spaces.
    Guarded([&] {
        if (!Window)
            Window = new TAuditWindow(Parent);
        if (!Window->Running()) {
            TStringList Split;
            SplitDelimited(' ', Keywords.toStdString(), Split);
            Window->Audit(std::move(Targets), std::vector<std::string>(Split.begin(), Split.end()),
                          CAFile);
        }
        ShowReportWindow(*Window);
    });
}
