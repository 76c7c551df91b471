#include "SearchReportWindow.h"

#include "ReportWindowFrame.h"
#include "TableCopies.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

enum TColumn
{
    cPage,
    cPosition,
    cTitle,
    cURL,
    cListed,
    ColumnCount
};

const QStringList ColumnTitles = {QStringLiteral("Page"), QStringLiteral("Position"),
                                  QStringLiteral("Title"), QStringLiteral("URL"),
                                  QStringLiteral("Listed")};

// How a count of the filter's reasons and a result's row put each reason in words.
struct TReasonWords
{
    const char *Count; // after a number of links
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
    return {"", ""};
}

QString PageSummary(const TPageReport &Report)
{
    const auto Count = [&Report](TDropReason Reason) {
        return QString::number(Report.ByReason[std::size_t(Reason)]) + ' ' +
               QString::fromUtf8(WordsOf(Reason).Count);
    };
    QStringList Dropped;
    for (std::size_t Reason = 1; Reason < DropReasonCount; ++Reason)
        Dropped << Count(TDropReason(Reason));
    return QStringLiteral("Page %1\n").arg(Report.Page) + QStringLiteral("Requested: ") +
           QString::fromStdString(Report.RequestedURL) + QStringLiteral("\nFinal: ") +
           QString::fromStdString(Report.FinalURL) + QStringLiteral("\nVerdict: ") +
           QString::fromStdString(Report.Text) + QStringLiteral("\nLinks: ") +
           QString::number(Report.Links) + QStringLiteral(" found, ") + Count(TDropReason::Kept) +
           QStringLiteral("; dropped: ") + Dropped.join(QStringLiteral(", ")) + '\n';
}

// A cell that sorts by its key when it has one (a number, or the order of a result's fate),
// else by its text.
class TCell : public QTableWidgetItem
{
public:
    explicit TCell(const QString &Text, std::optional<int> Key = std::nullopt)
        : QTableWidgetItem(Text), FKey(Key)
    {}

    bool operator<(const QTableWidgetItem &Other) const override
    {
        const auto *Cell = dynamic_cast<const TCell *>(&Other);
        if (FKey && Cell && Cell->FKey)
            return *FKey < *Cell->FKey;
        return QTableWidgetItem::operator<(Other);
    }

private:
    std::optional<int> FKey;
};

// Listed results first by rank, then the dropped ones by reason.
int FateKey(const TRankedResult &Result)
{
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
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Room for the header and its sort mark; the texts get the rest.
    for (const int Column : {cPage, cPosition})
        setColumnWidth(Column, fontMetrics().horizontalAdvance(ColumnTitles[Column]) + 30);
    setColumnWidth(cTitle, 200);
    setColumnWidth(cURL, 290);
    horizontalHeader()->setStretchLastSection(true);
    // Until the user sorts otherwise: page by page, each in the engine's order.
    horizontalHeader()->setSortIndicator(cPage, Qt::AscendingOrder);
}

TSearchReportWindow::TSearchReportWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    SetUpReportWindow(*this, QStringLiteral("Search report - Sorvane"), QSize(860, 620));
    setObjectName(QStringLiteral("SearchReport"));

    Summary = new QPlainTextEdit(this);
    Summary->setReadOnly(true);
    Summary->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Summary->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Results = new TSearchResultTable(this);
    CopyAll = new QPushButton(QStringLiteral("Copy all"), this);
    connect(CopyAll, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(TabSeparatedTable(*Results)); });
    auto *PagesLabel = new QLabel(QStringLiteral("The result pages of the last search"), this);
    PagesLabel->setBuddy(Summary);
    auto *ResultsLabel = new QLabel(QStringLiteral("Google's own results on them"), this);
    ResultsLabel->setBuddy(Results);

    auto *Buttons = new QHBoxLayout;
    Buttons->addWidget(CopyAll);
    Buttons->addStretch();
    AddCloseButton(*this, *Buttons);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(PagesLabel);
    Layout->addWidget(Summary, 2);
    Layout->addWidget(ResultsLabel);
    Layout->addWidget(Results, 3);
    Layout->addLayout(Buttons);
}

void TSearchReportWindow::ShowReports(const std::vector<TPageReport> &Reports)
{
    QString Text;
    for (const TPageReport &Report : Reports)
        Text += (Text.isEmpty() ? QString() : QStringLiteral("\n")) + PageSummary(Report);
    Summary->setPlainText(
        Reports.empty() ? QStringLiteral("No result page of a search to report on.") : Text);

    Results->setSortingEnabled(false);
    Results->clearContents();
    Results->setRowCount(0);
    for (const TPageReport &Report : Reports)
        for (const TRankedResult &Result : Report.Results) {
            const int Row = Results->rowCount();
            Results->insertRow(Row);
            Results->setItem(Row, cPage, new TCell(QString::number(Report.Page), Report.Page));
            Results->setItem(Row, cPosition,
                             new TCell(QString::number(Result.Position), Result.Position));
            Results->setItem(Row, cTitle, new TCell(QString::fromStdString(Result.Title)));
            Results->setItem(Row, cURL, new TCell(QString::fromStdString(Result.Link)));
            Results->setItem(Row, cListed, new TCell(ListedText(Result), FateKey(Result)));
        }
    Results->setSortingEnabled(true);
}
