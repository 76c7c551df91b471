/*
 * Shows the result pages of the last search: for each page what was asked, where it led and how
 * many of its links the filter kept or dropped, and for which reason; below that, a sortable table
 * of every result read from those pages. ShowReports takes the reports, rebuilds both views and
 * runs the find again. The find marks the rows whose domain or URL holds the typed text and says
 * where such organic results rank. The table's menu, by mouse or keyboard, opens or copies a row's
 * URL, or, once the menu has closed, asks for its fetch or page report through the window's
 * signals.
 */
#include "SearchReportWindow.h"

#include "Greyed.h"
#include "PageInspection.h"
#include "ReportWindowFrame.h"
#include "SortableCell.h"
#include "TableCopies.h"
#include "WebAddress.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// The table's column order; ColumnTitles and the cell array in ShowReports follow it, and
// ColumnCount sizes the array.
enum TColumn
{
    cPage,
    cPosition,
    cKind,
    cTitle,
    cDomain,
    cURL,
    cListed,
    ColumnCount
};

const QStringList ColumnTitles = {QStringLiteral("Page"),   QStringLiteral("Position"),
                                  QStringLiteral("Kind"),   QStringLiteral("Title"),
                                  QStringLiteral("Domain"), QStringLiteral("URL"),
                                  QStringLiteral("Listed")};

QString KindText(TResultKind Kind)
{
    switch (Kind) {
    case TResultKind::Organic:
        return QStringLiteral("organic");
    case TResultKind::Ad:
        return QStringLiteral("ad");
    case TResultKind::Feature:
        return QStringLiteral("feature");
    }
    // Reached only by a value outside the three kinds, which gets an empty kind.
    return {};
}

bool Holds(const QString &Text, const QString &Part)
{
    return Text.contains(Part, Qt::CaseInsensitive);
}

// How a count of the filter's reasons and a result's row put each reason in words.
struct TReasonWords
{
    // Read after a number, e.g. "3 hold "google"".
    const char *Count; // after a number of links
    // Read alone, in the Listed column.
    const char *Row;   // for one result
};

TReasonWords WordsOf(TDropReason Reason)
{
    switch (Reason) {
    case TDropReason::Kept:
        return {"kept", "listed"};
    case TDropReason::ContainsGoogle:
        return {"hold \"google\"", "not listed: it holds \"google\""};
    case TDropReason::NoHTTP:
        return {"lack \"http://\"", "not listed: it lacks \"http://\""};
    case TDropReason::SearchLink:
        return {"are search links (\"search?q=\")", "not listed: a search link (\"search?q=\")"};
    case TDropReason::NoHost:
        return {"have no host before their first \"/\"",
                "not listed: no host before its first \"/\""};
    }
    // A value outside the cases gets empty words.
    return {"", ""};
}

QString PageSummary(const TPageReport &Report)
{
    // With ByReason 12 for Kept, Count(Kept) gives "12 kept".
    const auto Count = [&Report](TDropReason Reason) {
        return QString::number(Report.ByReason[std::size_t(Reason)]) + ' ' +
               QString::fromUtf8(WordsOf(Reason).Count);
    };
    QStringList Dropped;
    // Every reason from index 1 up to DropReasonCount is counted as dropped; index 0 is not among
    // them.
    for (std::size_t Reason = 1; Reason < DropReasonCount; ++Reason)
        Dropped << Count(TDropReason(Reason));
    // E.g. "Page 1", then Requested, Final and Verdict lines, then "Links: 40 found, 12 kept;
    // dropped: 3 hold "google", …", each block ending in a newline.
    return QStringLiteral("Page %1\n").arg(Report.Page) + QStringLiteral("Requested: ") +
           QString::fromStdString(Report.RequestedURL) + QStringLiteral("\nFinal: ") +
           QString::fromStdString(Report.FinalURL) + QStringLiteral("\nVerdict: ") +
           QString::fromStdString(Report.Text) + QStringLiteral("\nLinks: ") +
           QString::number(Report.Links) + QStringLiteral(" found, ") + Count(TDropReason::Kept) +
           QStringLiteral("; dropped: ") + Dropped.join(QStringLiteral(", ")) + '\n';
}

// Listed results first by rank, then the dropped ones by reason.
int FateKey(const TRankedResult &Result)
{
    // Rank 5 gives 5; a dropped result gets 1000000 plus its reason, which puts it after every
    // rank below that and groups the dropped ones by reason.
    return Result.Reason == TDropReason::Kept ? Result.ListedRank : 1000000 + int(Result.Reason);
}

} // namespace

QString ListedText(const TRankedResult &Result)
{
    if (Result.Reason == TDropReason::Kept)
        return QStringLiteral("listed as rank %1").arg(Result.ListedRank);
    if (Result.Reason == TDropReason::NoHTTP && Result.Link.starts_with("https://"))
        return QStringLiteral("not listed: https://, not http://");
    return QString::fromUtf8(WordsOf(Result.Reason).Row);
}

QString WhereItRanks(const std::vector<TPageReport> &Reports, const QString &Text)
{
    // No text gives an empty line, so the Found field is blank while the find is empty.
    if (Text.isEmpty())
        return {};
    QStringList Places;
    int Organic = 0;
    for (const TPageReport &Report : Reports) {
        // Organic sums the organic results of every page, for the line that says the text is not
        // among them.
        Organic += Report.Organic;
        // Only organic results count, matched case-insensitively in domain or target; every match
        // is named, e.g. "shop: position 3 on page 1, position 8 on page 2".
        for (const TRankedResult &Result : Report.Results)
            if (Result.Kind == TResultKind::Organic &&
                (Holds(QString::fromStdString(Result.Domain), Text) ||
                 Holds(QString::fromStdString(Result.Target), Text)))
                Places << QStringLiteral("position %1 on page %2")
                              .arg(Result.Position)
                              .arg(Report.Page);
    }
    if (Places.isEmpty())
        return Text + QStringLiteral(": not among Google's %1 results").arg(Organic);
    return Text + QStringLiteral(": ") + Places.join(QStringLiteral(", "));
}

TSearchResultTable::TSearchResultTable(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(ColumnCount);
    setHorizontalHeaderLabels(ColumnTitles);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    verticalHeader()->hide();
    // Rows are as tall as a line of text plus a small margin, since the texts never wrap.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Room for the header and its sort mark; the texts get the rest.
    for (const int Column : {cPage, cPosition, cKind})
        setColumnWidth(Column, fontMetrics().horizontalAdvance(ColumnTitles[Column]) + 30);
    setColumnWidth(cTitle, 190);
    setColumnWidth(cDomain, 130);
    setColumnWidth(cURL, 230);
    // The Listed column takes whatever width is left.
    horizontalHeader()->setStretchLastSection(true);
    // Until the user sorts otherwise: page by page, each in the engine's order.
    horizontalHeader()->setSortIndicator(cPage, Qt::AscendingOrder);
}

QString TSearchResultTable::TargetOf(int Row) const
{
    // A row without a URL cell gives an empty target.
    const QTableWidgetItem *Cell = item(Row, cURL);
    return Cell ? Cell->text() : QString();
}

void TSearchResultTable::contextMenuEvent(QContextMenuEvent *Event)
{
    // A menu asked otherwise than by the mouse opens at the current row, not at the pointer.
    if (Event->reason() != QContextMenuEvent::Mouse) {
        RequestMenuAtCurrentRow();
        return;
    }
    // Below the last row rowAt gives -1, and no menu opens.
    if (const int Row = rowAt(Event->pos().y()); Row >= 0)
        emit MenuRequested(Row, Event->globalPos());
}

void TSearchResultTable::keyPressEvent(QKeyEvent *Event)
{
    // The Menu key and Shift+F10 are caught here and open the current row's menu as a keyboard
    // request would.
    if (Event->key() == Qt::Key_Menu ||
        (Event->key() == Qt::Key_F10 && Event->modifiers() == Qt::ShiftModifier)) {
        RequestMenuAtCurrentRow();
        return;
    }
    QTableWidget::keyPressEvent(Event);
}

// A menu opened by keyboard belongs to the current row and opens on it.
void TSearchResultTable::RequestMenuAtCurrentRow()
{
    const int Row = currentRow();
    if (Row < 0)
        return;
    // The row is scrolled into view first, so the menu opens over a visible title cell.
    scrollToItem(item(Row, cTitle));
    emit MenuRequested(Row, viewport()->mapToGlobal(visualItemRect(item(Row, cTitle)).center()));
}

TSearchReportWindow::TSearchReportWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // Set up before any control is made, as the frame has to be in place first.
    SetUpReportWindow(*this, QStringLiteral("Search report - Sorvane"), QSize(860, 620));
    setObjectName(QStringLiteral("SearchReport"));

    Summary = new QPlainTextEdit(this);
    Summary->setReadOnly(true);
    Summary->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Summary->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Find = new QLineEdit(this);
    Find->setObjectName(QStringLiteral("SearchReportFind"));
    Find->setPlaceholderText(QStringLiteral("Find a site or URL"));
    Find->setClearButtonEnabled(true);
    // A line that says, not a label that names: read-only, outside the Tab order.
    Found = new QLineEdit(this);
    Found->setObjectName(QStringLiteral("SearchReportFound"));
    Found->setAccessibleName(QStringLiteral("Where it ranks"));
    Found->setReadOnly(true);
    Found->setFrame(false);
    Found->setFocusPolicy(Qt::NoFocus);
    // The base is painted in the window's colour, so the read-only line reads as text on the
    // window, not as a field to fill.
    QPalette Plain = Found->palette();
    Plain.setColor(QPalette::Base, Plain.color(QPalette::Window));
    Found->setPalette(Plain);
    Results = new TSearchResultTable(this);
    CopyAll = new QPushButton(QStringLiteral("Copy all"), this);
    Audit = new QPushButton(QStringLiteral("Audit these results"), this);
    connect(Audit, &QPushButton::clicked, this, &TSearchReportWindow::AuditRequested);
    connect(CopyAll, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(AllText()); });
    connect(Find, &QLineEdit::textChanged, this, &TSearchReportWindow::FindSite);
    connect(Results, &TSearchResultTable::MenuRequested, this, &TSearchReportWindow::ShowRowMenu);
    // The buddies let the frame name each control by its label; the Find label's mnemonic also
    // sends Alt+F to the field.
    auto *PagesLabel = new QLabel(QStringLiteral("The result pages of the last search"), this);
    PagesLabel->setBuddy(Summary);
    auto *FindLabel = new QLabel(QStringLiteral("&Find a site or URL:"), this);
    FindLabel->setBuddy(Find);
    auto *ResultsLabel = new QLabel(QStringLiteral("Google's own results on them"), this);
    ResultsLabel->setBuddy(Results);

    auto *FindRow = new QHBoxLayout;
    FindRow->addWidget(FindLabel);
    FindRow->addWidget(Find, 1);
    FindRow->addWidget(Found, 2);
    auto *Buttons = new QHBoxLayout;
    Buttons->addWidget(CopyAll);
    Buttons->addWidget(Audit);
    Buttons->addStretch();
    AddCloseButton(*this, *Buttons);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(PagesLabel);
    Layout->addWidget(Summary, 2);
    Layout->addWidget(ResultsLabel);
    Layout->addLayout(FindRow);
    Layout->addWidget(Results, 3);
    Layout->addLayout(Buttons);
}

void TSearchReportWindow::ShowReports(const std::vector<TPageReport> &Reports)
{
    // The reports are kept because every find rereads them through WhereItRanks.
    FReports = Reports;
    QString Text;
    // Each page's summary ends with a newline, so the added one leaves a blank line between pages.
    for (const TPageReport &Report : Reports)
        Text += (Text.isEmpty() ? QString() : QStringLiteral("\n")) + PageSummary(Report);
    Summary->setPlainText(
        Reports.empty() ? QStringLiteral("No result page of a search to report on.") : Text);

    const QColor Grey = GreyText(Results->palette());
    // With sorting on, each setItem could move the row being filled, and its later cells would
    // land in another row; sorting is off until every row is in.
    Results->setSortingEnabled(false);
    Results->clearContents();
    Results->setRowCount(0);
    for (const TPageReport &Report : Reports)
        for (const TRankedResult &Result : Report.Results) {
            const int Row = Results->rowCount();
            Results->insertRow(Row);
            const bool Organic = Result.Kind == TResultKind::Organic;
            // Results that are not organic show no position.
            TSortableCell *const Cells[ColumnCount] = {
                new TSortableCell(QString::number(Report.Page), Report.Page),
                new TSortableCell(Organic ? QString::number(Result.Position) : QString(),
                                  Result.Position),
                new TSortableCell(KindText(Result.Kind), int(Result.Kind)),
                new TSortableCell(QString::fromStdString(Result.Title)),
                new TSortableCell(QString::fromStdString(Result.Domain)),
                new TSortableCell(QString::fromStdString(Result.Target)),
                new TSortableCell(ListedText(Result), FateKey(Result)),
            };
            for (int Column = 0; Column < ColumnCount; ++Column) {
                // Results that are not organic are greyed, so the engine's own ranking stands out.
                if (!Organic)
                    Cells[Column]->setForeground(Grey);
                Results->setItem(Row, Column, Cells[Column]);
            }
        }
    // Turning sorting back on sorts the new rows by the current indicator, first by page.
    Results->setSortingEnabled(true);
    // The find runs again so its marks and its line fit the new rows.
    FindSite();
}

QString TSearchReportWindow::AllText() const
{
    return Summary->toPlainText() + u'\n' + TabSeparatedTable(*Results);
}

void TSearchReportWindow::ShowRowMenu(int Row, QPoint At)
{
    // The target is read when the menu opens; the actions keep their own copy.
    const QString Target = Results->TargetOf(Row);
    QMenu Menu(this);
    AddOpenInBrowser(Menu, Target, true);
    Menu.addAction(QStringLiteral("Copy URL"), &Menu,
                   [Target] { QApplication::clipboard()->setText(Target); });
    Menu.addSeparator();
    // Each runs once the menu has closed, from the window's event loop: the fetch waits.
    const auto Later = [this, Target](void (TSearchReportWindow::*Signal)(const QString &)) {
        // Each action, when chosen, only queues the emit of the given signal with the target.
        return [this, Target, Signal] {
            QMetaObject::invokeMethod(
                this, [this, Target, Signal] { emit(this->*Signal)(Target); },
                Qt::QueuedConnection);
        };
    };
    Menu.addAction(CommandName(TFetchCommand::HTTPSMetaTags), &Menu,
                   Later(&TSearchReportWindow::FetchRequested));
    Menu.addAction(QStringLiteral("Page report"), &Menu,
                   Later(&TSearchReportWindow::PageReportRequested));
    Menu.exec(At);
}

void TSearchReportWindow::FindSite()
{
    const QString Text = Find->text().trimmed();
    // The find's mark is a lightened highlight colour, so the text stays readable.
    const QBrush Marked(palette().color(QPalette::Highlight).lighter(170));
    for (int Row = 0; Row < Results->rowCount(); ++Row) {
        // Empty text matches nothing, which clears every mark.
        const bool Match = !Text.isEmpty() && (Holds(Results->item(Row, cDomain)->text(), Text) ||
                                               Holds(Results->item(Row, cURL)->text(), Text));
        for (int Column = 0; Column < ColumnCount; ++Column)
            Results->item(Row, Column)->setBackground(Match ? Marked : QBrush());
    }
    Found->setText(WhereItRanks(FReports, Text));
}
