/*
 * A top-level window that shows one page's report in tabs. The Facts form and the Headers table
 * come from report sections, the Meta tags table comes from the inspection's facts, and the
 * Rendered tab holds a comparison that borrows the main window's page loader. ShowSections keeps
 * the sections that "Copy all" later writes out, so the form and the copied text say the same.
 * FetchAndShow starts an audit run of one URL and shows the fetching report; when the page is
 * done, the run's result goes to ShowInspection and Shown is emitted. AllText joins the preview,
 * the sections, the meta tag table and the rendered text.
 */
#include "PageReportWindow.h"

#include "AuditRun.h"
#include "PageInspection.h"
#include "RenderComparison.h"
#include "ReportWindowFrame.h"
#include "SnippetPreview.h"
#include "TableCopies.h"
#include "WebBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The columns follow the order in which ShowInspection fills each meta tag's values.
const QStringList TableHeader = {QStringLiteral("name"),       QStringLiteral("property"),
                                 QStringLiteral("http-equiv"), QStringLiteral("charset"),
                                 QStringLiteral("itemprop"),   QStringLiteral("content")};

// A marked value, readable on the form's light background.
const QColor MarkColour(0xb3, 0x26, 0x1e);
// Of a line that stands alone, per level below the lines it belongs to.
constexpr int IndentPixels = 16;

// The preview's texts as the lines of "Copy all".
TReportSection PreviewSection(const TSnippetPreview &Preview)
{
    return {QStringLiteral("Preview"),
            {TReportLine{0, QStringLiteral("Preview")},
             TReportLine{1, QStringLiteral("Site"), Preview.Site()},
             TReportLine{1, QStringLiteral("Breadcrumb"), Preview.ShownBreadcrumb()},
             TReportLine{1, QStringLiteral("Title"), Preview.ShownTitle()},
             TReportLine{1, QStringLiteral("Description"), Preview.ShownDescription()}}};
}

// Plain-text format keeps markup inside a value from the web shown as written. A marked value gets
// the mark colour and its reason as a tooltip.
QLabel *ValueLabel(const TReportLine &Line, const QString &Name)
{
    auto *Value = new QLabel(Line.Value);
    Value->setTextFormat(Qt::PlainText);
    Value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Value->setAccessibleName(Name);
    if (!Line.Mark.isEmpty()) {
        QPalette Marked = Value->palette();
        Marked.setColor(QPalette::WindowText, MarkColour);
        Value->setPalette(Marked);
        Value->setToolTip(PlainToolTip(Line.Mark.toStdString()));
    }
    return Value;
}

// The form of every section but the headers, which have a table of their own.
QWidget *FactsForm(const QList<TReportSection> &Sections)
{
    auto *Form = new QWidget;
    auto *Layout = new QFormLayout(Form);
    Layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    Layout->setRowWrapPolicy(QFormLayout::DontWrapRows);
    for (const TReportSection &Section : Sections) {
        // The headers are left out here; ShowSections puts them in the Headers table.
        if (Section.Title == HeadersSection)
            continue;
        auto *Heading = new QLabel(Section.Title);
        QFont Bold = Heading->font();
        Bold.setBold(true);
        Heading->setFont(Bold);
        // Every heading but the first gets a 6 px top margin, which spaces the sections apart.
        Heading->setContentsMargins(0, Layout->rowCount() ? 6 : 0, 0, 0);
        Layout->addRow(Heading);
        for (const TReportLine &Line : Section.Lines) {
            if (Line.Label == Section.Title && Line.Value.isEmpty())
                continue; // the section's heading says it
            // A line that stands alone belongs to the heading above it, so it stands in the
            // column of values, indented as deep as it lies below that heading.
            if (Line.Label.isEmpty()) {
                QLabel *Value = ValueLabel(Line, Section.Title);
                // A stand-alone line is indented Indent minus 2 steps, never less than zero. A hop
                // at indent 1 or a pair at indent 2 sits flush, while an H3 at indent 4 sits 32 px
                // in.
                Value->setContentsMargins(IndentPixels * std::max(0, Line.Indent - 2), 0, 0, 0);
                Layout->addRow(QString(), Value);
            } else if (Line.Value.isEmpty()) {
                // A label with no field heads the lines that follow it.
                Layout->addRow(new QLabel(Line.Label + u':'), static_cast<QWidget *>(nullptr));
            } else {
                QLabel *Value = ValueLabel(Line, Line.Label);
                auto *Label = new QLabel(Line.Label + u':');
                // The buddy ties the label to its value for keyboard focus and accessibility.
                Label->setBuddy(Value);
                Layout->addRow(Label, Value);
            }
        }
    }
    return Form;
}

QTableWidget *ReportTable(const QStringList &Header, const QString &Name, QWidget *Parent)
{
    // The table starts with no rows and one column per header label; callers add the rows.
    auto *Table = new QTableWidget(0, int(Header.size()), Parent);
    Table->setAccessibleName(Name);
    Table->setHorizontalHeaderLabels(Header);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->horizontalHeader()->setStretchLastSection(true);
    return Table;
}

} // namespace

TPageReportWindow::TPageReportWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    SetUpReportWindow(*this, QStringLiteral("Page report - Sorvane"), QSize(720, 600));
    setObjectName(QStringLiteral("PageReport"));
    Preview = new TSnippetPreview(this);
    Summary = new QScrollArea(this);
    Summary->setAccessibleName(QStringLiteral("Summary"));
    Summary->setWidgetResizable(true);
    Headers = ReportTable({QStringLiteral("Header"), QStringLiteral("Value")},
                          QStringLiteral("Headers"), this);
    MetaTags = ReportTable(TableHeader, QStringLiteral("Meta tags"), this);
    // The page loader is looked up through this window's parent each time it is asked for, and it
    // may be null.
    Rendering = new TRenderComparison([this] { return PageLoaderOf(*this); }, this);
    Parts = new QTabWidget(this);
    Parts->setAccessibleName(QStringLiteral("Parts of the report"));
    Parts->addTab(Summary, QStringLiteral("Facts"));
    Parts->addTab(Headers, QStringLiteral("Headers"));
    Parts->addTab(MetaTags, QStringLiteral("Meta tags"));
    Parts->addTab(Rendering, QStringLiteral("Rendered"));
    CopyAll = new QPushButton(QStringLiteral("Copy all"), this);
    // The text is built at the moment of the click, so it reflects whatever the window shows then.
    connect(CopyAll, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(AllText()); });

    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(CopyAll);
    AddCloseButton(*this, *Buttons);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(Preview);
    Layout->addWidget(Parts, 1);
    Layout->addLayout(Buttons);
}

void TPageReportWindow::ShowSections(QList<TReportSection> Sections)
{
    // The sections are kept so that AllText writes exactly what the form shows.
    FSections = std::move(Sections);
    Summary->setWidget(FactsForm(FSections));
    // The table is emptied before it is refilled. Its heading line and any "(none read)" line are
    // skipped because they lack a label or a value.
    Headers->setRowCount(0);
    for (const TReportSection &Section : FSections)
        if (Section.Title == HeadersSection)
            for (const TReportLine &Line : Section.Lines) {
                if (Line.Label.isEmpty() || Line.Value.isEmpty())
                    continue; // the heading, or the line that says there are none
                const int Row = Headers->rowCount();
                Headers->insertRow(Row);
                Headers->setItem(Row, 0, new QTableWidgetItem(Line.Label));
                Headers->setItem(Row, 1, new QTableWidgetItem(Line.Value));
            }
}

void TPageReportWindow::ShowInspection(const QString &RowURL,
                                       std::shared_ptr<const TInspection> Inspection)
{
    // The render comparison is given the row and inspection even when the inspection is null.
    ShowSections(ReportSections(RowURL, Inspection.get()));
    Rendering->SetServed(RowURL, Inspection);
    MetaTags->setRowCount(0);
    // The preview is visible only when a page arrived. With no inspection, the meta tag table
    // stays empty and nothing else is filled.
    Preview->setVisible(Inspection && Inspection->PageArrived);
    if (!Inspection)
        return;
    Preview->ShowPage(QString::fromStdString(Inspection->FinalURL),
                      OneLine(Inspection->Facts.Title), OneLine(Inspection->Facts.Description));
    const std::vector<TMetaTag> &Tags = Inspection->Facts.MetaTags;
    // There is one row per meta tag, filled in TableHeader's column order.
    MetaTags->setRowCount(int(Tags.size()));
    for (int Row = 0; Row < int(Tags.size()); ++Row) {
        const TMetaTag &Tag = Tags[std::size_t(Row)];
        int Column = 0;
        for (const std::string *Value :
             {&Tag.Name, &Tag.Property, &Tag.HTTPEquiv, &Tag.Charset, &Tag.ItemProp, &Tag.Content})
            MetaTags->setItem(Row, Column++, new QTableWidgetItem(QString::fromStdString(*Value)));
    }
}

void TPageReportWindow::FetchAndShow(const QString &URL, const std::string &CAFile)
{
    // The previous run is deleted before a new one starts. Deleting a QObject drops its
    // connections, so an older run's result cannot replace the new report.
    delete FRun;
    ShowSections(FetchingSections(URL));
    MetaTags->setRowCount(0);
    Preview->hide();
    // The run fetches a single URL, so the page index that PageDone passes is not needed.
    FRun = new TAuditRun({URL.toStdString()}, CAFile, this);
    connect(FRun, &TAuditRun::PageDone, this,
            [this, URL](std::size_t, std::shared_ptr<const TInspection> Inspection) {
                ShowInspection(URL, std::move(Inspection));
                emit Shown();
            });
}

void TPageReportWindow::Render(bool Phone)
{
    // The Rendered tab is brought forward so that the comparison being rendered is visible.
    Parts->setCurrentWidget(Rendering);
    Rendering->Render(Phone);
}

QString TPageReportWindow::AllText() const
{
    // The meta tag table follows the sections after a blank line, as tab-separated text.
    QString Text = SectionsText(FSections) + QStringLiteral("\n\n") + TabSeparatedTable(*MetaTags);
    if (!Preview->isHidden())
        Text = SectionsText({PreviewSection(*Preview)}) + u'\n' + Text;
    const QString Rendered = Rendering->AllText();
    // The rendered comparison's text is appended only when it has any.
    if (!Rendered.isEmpty())
        Text += u'\n' + Rendered;
    return Text;
}
