/*
 * Compares the facts of a fetched page with those of the same page after the browser ran its
 * scripts. SetServed gets each row's URL and last fetch; Render asks the page loader for HTML, and
 * Show reads it through CompareRendered and fills the table. FRender numbers the renders: a new
 * render and a change of row both raise it, and an answer whose number is no longer current is
 * dropped. FWaitingRender keeps a render asked before the fetch came, to run once SetServed brings
 * a page for the same URL.
 */
#include "RenderComparison.h"

#include "PageInspection.h"
#include "TableCopies.h"
#include "WebBrowser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

const QStringList TableHeader = {QStringLiteral("Fact"), QStringLiteral("Served"),
                                 QStringLiteral("Rendered"), QStringLiteral("Change")};
// The mark of a row whose value the scripts changed, added or removed.
const QColor ChangedRow(255, 236, 179);

} // namespace

// The rendered HTML is dressed with the served headers and read by the same RecordPage as a fetch,
// so the two sides differ only by what the scripts changed.
TFactComparison CompareRendered(const TInspection &Served, const std::string &HTML,
                                std::string &FactsFailure)
{
    TFetchedPage Page;
    Page.Headers = Served.Headers;
    Page.Body = HTML;
    TInspection Rendered;
    RecordPage(Page, Rendered);
    FactsFailure = Rendered.FactsFailure;
    return CompareFacts(Served.Facts, Rendered.Facts);
}

TRenderComparison::TRenderComparison(std::function<TWebBrowser *()> Browser, QWidget *parent)
    : QWidget(parent), FBrowser(std::move(Browser))
{
    setObjectName(QStringLiteral("RenderComparison"));
    RenderPage = new QPushButton(QStringLiteral("Render the page"), this);
    RenderPhone = new QPushButton(QStringLiteral("Render as a phone"), this);
    connect(RenderPage, &QPushButton::clicked, this, [this] { Render(false); });
    connect(RenderPhone, &QPushButton::clicked, this, [this] { Render(true); });
    Summary = new QLabel(this);
    Summary->setTextFormat(Qt::PlainText);
    Summary->setWordWrap(true);
    Facts = new QTableWidget(0, int(TableHeader.size()), this);
    Facts->setHorizontalHeaderLabels(TableHeader);
    Facts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Facts->setSelectionBehavior(QAbstractItemView::SelectRows);
    Facts->horizontalHeader()->setStretchLastSection(true);
    Facts->hide();

    auto *Buttons = new QHBoxLayout;
    Buttons->addWidget(RenderPage);
    Buttons->addWidget(RenderPhone);
    Buttons->addWidget(Summary, 1);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addLayout(Buttons);
    Layout->addWidget(Facts, 1);
    // The empty URL equals the initial FURL and there is no fetch, so this only disables both
    // buttons and sets their tooltip.
    SetServed({}, nullptr);
}

void TRenderComparison::SetServed(const QString &URL, std::shared_ptr<const TInspection> Served)
{
    // A new fetch of the same row can fulfil a waiting render; another row drops it.
    const bool SamePage = URL == FURL;
    FURL = URL;
    FServed = std::move(Served);
    const bool CanRender = FServed && FServed->PageArrived;
    for (QPushButton *Button : {RenderPage, RenderPhone}) {
        Button->setEnabled(CanRender);
        Button->setToolTip(CanRender ? QString()
                                     : QStringLiteral("Fetch the page first: the render is "
                                                      "compared with the page as fetched"));
    }
    // exchange empties FWaitingRender before Render runs, so the waiting render runs once.
    if (SamePage && CanRender && FWaitingRender)
        Render(*std::exchange(FWaitingRender, std::nullopt));
    else if (SamePage && FServed && FWaitingRender) {
        FWaitingRender.reset();
        Summary->setText(QStringLiteral("The page could not be fetched: there is nothing to "
                                        "compare a render with"));
    } else if (!SamePage) {
        // Raising FRender makes the answer of a render still running for the old row be ignored.
        ++FRender;
        FWaitingRender.reset();
        Summary->clear();
        Facts->setRowCount(0);
        Facts->hide();
    }
}

void TRenderComparison::Render(bool Phone)
{
    // Asked before a page arrived, the render waits; a second ask replaces the first, so only the
    // last choice of phone or not runs.
    if (!FServed || !FServed->PageArrived) {
        FWaitingRender = Phone;
        Summary->setText(QStringLiteral("The page is fetched first, then rendered"));
        return;
    }
    TWebBrowser *Browser = FBrowser();
    if (!Browser) {
        Summary->setText(QStringLiteral("There is no page loader to render with"));
        return;
    }
    // The callback keeps this number; e.g. a plain render takes 1, a phone render asked before it
    // answers takes 2, and the plain answer, 1 against 2, is never shown.
    const unsigned Render = ++FRender;
    Summary->setText(Phone ? QStringLiteral("Rendering as a phone ...")
                           : QStringLiteral("Rendering ..."));
    // The URL after redirects is rendered when there is one, else the asked URL.
    Browser->Render(QString::fromStdString(FServed->FinalURL.empty() ? FServed->URL
                                                                     : FServed->FinalURL),
                    Phone, [Self = QPointer<TRenderComparison>(this), Render, Phone](
                               const TRendered &Answer) {
                        if (Self && Self->FRender == Render)
                            Self->Show(Answer, Phone);
                    });
}

void TRenderComparison::Show(const TRendered &Answer, bool Phone)
{
    Facts->setRowCount(0);
    // No HTML means the render failed; the table is hidden and only the failure sentence is shown.
    if (!Answer.HTML) {
        Facts->hide();
        Summary->setText(
            QString::fromStdString(RenderFailureSentence(Answer.Failure, Answer.FailureReason)));
        return;
    }
    std::string FactsFailure;
    const TFactComparison Comparison = CompareRendered(*FServed, *Answer.HTML, FactsFailure);
    QString Line = QString::fromStdString(ComparisonSummary(Comparison)) +
                   (Phone ? QStringLiteral(", as a phone") : QString());
    // The render was ended before the page went quiet, so its facts may be incomplete; the line
    // says so.
    if (Answer.CutShort)
        Line += QStringLiteral("; the render was cut short at 20 s, its network never quiet");
    if (!FactsFailure.empty())
        Line += QStringLiteral("; ") + QString::fromStdString(FactsFailure);
    Summary->setText(Line);
    Facts->setRowCount(int(Comparison.Rows.size()));
    for (int Row = 0; Row < Facts->rowCount(); ++Row) {
        const TFactRow &Fact = Comparison.Rows[std::size_t(Row)];
        const QString Cells[] = {QString::fromStdString(Fact.Fact),
                                 QString::fromStdString(Fact.Served),
                                 QString::fromStdString(Fact.Rendered),
                                 QString::fromLatin1(ChangeName(Fact.Change))};
        for (int Column = 0; Column < int(std::size(Cells)); ++Column) {
            auto *Cell = new QTableWidgetItem(Cells[Column]);
            // Each cell of a changed row gets the mark, so it spans the whole row.
            if (Fact.Change != TFactChange::Same)
                Cell->setBackground(ChangedRow);
            Facts->setItem(Row, Column, Cell);
        }
    }
    Facts->resizeRowsToContents();
    Facts->show();
}

QString TRenderComparison::AllText() const
{
    // With an empty table, before a render or after a failed one, only the summary line is copied.
    if (Facts->rowCount() == 0)
        return Summary->text();
    return Summary->text() + u'\n' + TabSeparatedTable(*Facts);
}
