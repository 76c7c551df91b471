#include "PageReportWindow.h"

#include "AuditRun.h"
#include "PageAudit.h"
#include "PageInspection.h"
#include "RenderComparison.h"
#include "ReportWindowFrame.h"
#include "SnippetPreview.h"
#include "TableCopies.h"
#include "WebBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string_view>

namespace {

const QStringList TableHeader = {QStringLiteral("name"),       QStringLiteral("property"),
                                 QStringLiteral("http-equiv"), QStringLiteral("charset"),
                                 QStringLiteral("itemprop"),   QStringLiteral("content")};

// A value from the web on one line of the report.
QString OneLine(std::string_view Value)
{
    QString Text = QString::fromUtf8(Value.data(), qsizetype(Value.size()));
    for (QChar &Character : Text)
        if (Character.category() == QChar::Other_Control)
            Character = u' ';
    return Text;
}

QString ValueOrNone(std::string_view Value)
{
    return Value.empty() ? QStringLiteral("(none)") : OneLine(Value);
}

void AddAnswer(QStringList &Lines, const TInspection &Inspection)
{
    Lines << QStringLiteral("Answers:");
    for (std::size_t I = 0; I < Inspection.Hops.size(); ++I) {
        const THop &Hop = Inspection.Hops[I];
        QString Line =
            QStringLiteral("  %1. %2 %3").arg(I + 1).arg(Hop.Status).arg(OneLine(Hop.URL));
        if (!Hop.Location.empty())
            Line += QStringLiteral("  Location: ") + OneLine(Hop.Location);
        if (Hop.Downgrade)
            Line += QStringLiteral("  (a downgrade from https to http)");
        Lines << Line;
    }
    if (Inspection.Hops.empty())
        Lines << QStringLiteral("  (none)");
    Lines << QStringLiteral("Final URL: ") + ValueOrNone(Inspection.FinalURL);
    if (!Inspection.StatusLine.empty())
        Lines << QStringLiteral("Status line: ") + OneLine(Inspection.StatusLine);
    if (Inspection.Milliseconds >= 0)
        Lines << QStringLiteral("Time to the last byte: %1 ms").arg(Inspection.Milliseconds);
    if (Inspection.PageArrived)
        Lines << QStringLiteral("Size: %1 bytes").arg(Inspection.BodyBytes);
    Lines << QStringLiteral("Headers:");
    for (const auto &[Name, Value] : Inspection.HeaderFields)
        Lines << QStringLiteral("  ") + OneLine(Name) + QStringLiteral(": ") + OneLine(Value);
    if (Inspection.HeaderFields.empty())
        Lines << QStringLiteral("  (none read)");
}

// A title's or a description's width as a result measures it, and whether it is cut there.
QString WidthLine(const QString &What, int Characters, int Pixels, int Limit)
{
    return QStringLiteral("  %1 width: %2 characters, %3 px%4")
        .arg(What)
        .arg(Characters)
        .arg(Pixels)
        .arg(Pixels > Limit    ? QStringLiteral(" (past the %1 px a result shows: cut)").arg(Limit)
             : Characters == 0 ? QStringLiteral(" (missing)")
                               : QString());
}

void AddVerdicts(QStringList &Lines, const TInspection &Inspection)
{
    const TPageFacts &Facts = Inspection.Facts;
    const int Status = Inspection.Hops.empty() ? 0 : Inspection.Hops.back().Status;
    const std::string Reasons =
        NotIndexableReasons(Status, Inspection.Headers, Facts, Inspection.FinalURL);
    Lines << QStringLiteral("  Indexable: ") + (Reasons.empty()
                                                    ? QStringLiteral("yes")
                                                    : QStringLiteral("no: ") + OneLine(Reasons));
    const QString Title = OneLine(Facts.Title), Description = OneLine(Facts.Description);
    Lines << WidthLine(QStringLiteral("Title"), int(Title.toUcs4().size()), TitlePixels(Title),
                       TitlePixelLimit)
          << WidthLine(QStringLiteral("Description"), int(Description.toUcs4().size()),
                       DescriptionPixels(Description), DescriptionPixelLimit);
    QString RobotsHeader;
    for (const auto &[Name, Value] : Inspection.Headers)
        if (Name == "x-robots-tag")
            RobotsHeader +=
                (RobotsHeader.isEmpty() ? QString() : QStringLiteral(", ")) + OneLine(Value);
    Lines << QStringLiteral("  Robots header (X-Robots-Tag): ") +
                 (RobotsHeader.isEmpty() ? QStringLiteral("(none)") : RobotsHeader)
          << QStringLiteral("  Canonical: ") +
                 OneLine(CanonicalText(Facts.Canonical, Inspection.FinalURL));
}

// A heading line of the list of (name, value) pairs, each indented under it.
void AddPairs(QStringList &Lines, const QString &Title,
              const std::vector<std::pair<std::string, std::string>> &Pairs)
{
    Lines << QStringLiteral("  ") + Title + (Pairs.empty() ? QStringLiteral(" (none)") : QString());
    for (const auto &[Name, Value] : Pairs)
        Lines << QStringLiteral("    ") + ValueOrNone(Name) + QStringLiteral(" ") + OneLine(Value);
}

void AddOutline(QStringList &Lines, const TPageFacts &Facts)
{
    Lines << QStringLiteral("  Headings (H1 to H3, at most %1):").arg(HeadingLimit) +
                 (Facts.Headings.empty() ? QStringLiteral(" (none)") : QString());
    for (const THeading &Heading : Facts.Headings)
        Lines << QString(2 + 2 * Heading.Level, u' ') + QStringLiteral("H%1 ").arg(Heading.Level) +
                     OneLine(Heading.Text);
}

void AddStructuredData(QStringList &Lines, const TPageFacts &Facts)
{
    Lines << QStringLiteral("  Structured data (JSON-LD @type): ") +
                 OneLine(StructuredDataText(Facts));
    for (const std::string &Error : Facts.StructuredDataErrors)
        Lines << QStringLiteral("    ") + OneLine(Error);
}

void AddFacts(QStringList &Lines, const TInspection &Inspection)
{
    const TPageFacts &Facts = Inspection.Facts;
    if (!Inspection.FactsFailure.empty()) {
        Lines << QStringLiteral("Page: ") + OneLine(Inspection.FactsFailure);
        return;
    }
    const QString Description = OneLine(Facts.Description);
    Lines << QStringLiteral("Page:");
    AddVerdicts(Lines, Inspection);
    Lines
        << QStringLiteral("  Title: ") + ValueOrNone(Facts.Title)
        << QStringLiteral("  Meta description (%1 characters): ").arg(Description.toUcs4().size()) +
               ValueOrNone(Facts.Description)
        << QStringLiteral("  Meta keywords: ") + ValueOrNone(Facts.Keywords)
        << QStringLiteral("  Meta robots: ") + ValueOrNone(Facts.Robots)
        << QStringLiteral("  Canonical link: ") + ValueOrNone(Facts.Canonical)
        << QStringLiteral("  og:title: ") + ValueOrNone(Facts.OGTitle)
        << QStringLiteral("  og:description: ") + ValueOrNone(Facts.OGDescription);
    AddPairs(Lines, QStringLiteral("hreflang alternates:"), Facts.HrefLang);
    AddPairs(Lines, QStringLiteral("Open Graph:"), Facts.OpenGraph);
    AddPairs(Lines, QStringLiteral("Twitter card:"), Facts.TwitterCard);
    Lines << QStringLiteral("  Declared charset: ") + ValueOrNone(Facts.Charset)
          << QStringLiteral("  H1 elements: %1").arg(Facts.H1Count);
    AddOutline(Lines, Facts);
    AddStructuredData(Lines, Facts);
    Lines << QStringLiteral("  Meta tags: %1 (in the table below)").arg(Facts.MetaTags.size());
    if (Inspection.FactsBytes < Inspection.BodyBytes)
        Lines << QStringLiteral("  The page has %1 bytes; these facts come from its first %2 "
                                "(at most %3 tags and %4 MiB).")
                     .arg(Inspection.BodyBytes)
                     .arg(Inspection.FactsBytes)
                     .arg(PageFactsTagLimit)
                     .arg(PageFactsLimit / (1024 * 1024));
}

QString ReportText(const QString &RowURL, const TInspection *Inspection)
{
    if (RowURL.isEmpty())
        return QStringLiteral("No row of the result list is selected.");
    if (!Inspection)
        return OneLine(RowURL.toStdString()) +
               QStringLiteral("\nNot fetched yet: click the row, or choose \"") +
               CommandName(TFetchCommand::HTTPSMetaTags) + QStringLiteral("\" in its menu.");
    QStringList Lines;
    Lines << QStringLiteral("Asked: ") + OneLine(Inspection->URL)
          << QStringLiteral("Command: ") + CommandName(Inspection->Command);
    AddAnswer(Lines, *Inspection);
    if (!Inspection->Failure.empty())
        Lines << QStringLiteral("Outcome: ") + OneLine(Inspection->Failure);
    if (Inspection->PageArrived)
        AddFacts(Lines, *Inspection);
    return Lines.join(u'\n');
}

} // namespace

TPageReportWindow::TPageReportWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    SetUpReportWindow(*this, QStringLiteral("Page report - Sorvane"), QSize(720, 560));
    setObjectName(QStringLiteral("PageReport"));
    Preview = new TSnippetPreview(this);
    Summary = new QPlainTextEdit(this);
    Summary->setAccessibleName(QStringLiteral("Summary"));
    Summary->setReadOnly(true);
    Summary->setLineWrapMode(QPlainTextEdit::NoWrap);
    MetaTags = new QTableWidget(0, int(TableHeader.size()), this);
    MetaTags->setAccessibleName(QStringLiteral("Meta tags"));
    MetaTags->setHorizontalHeaderLabels(TableHeader);
    MetaTags->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MetaTags->setSelectionBehavior(QAbstractItemView::SelectRows);
    MetaTags->horizontalHeader()->setStretchLastSection(true);
    CopyAll = new QPushButton(QStringLiteral("Copy all"), this);
    connect(CopyAll, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(AllText()); });

    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(CopyAll);
    Rendering = new TRenderComparison([this] { return PageLoaderOf(*this); }, this);
    AddCloseButton(*this, *Buttons);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(Preview);
    Layout->addWidget(Summary, 3);
    Layout->addWidget(MetaTags, 2);
    Layout->addWidget(Rendering, 2);
    Layout->addLayout(Buttons);
}

void TPageReportWindow::ShowInspection(const QString &RowURL,
                                       std::shared_ptr<const TInspection> Inspection)
{
    Summary->setPlainText(ReportText(RowURL, Inspection.get()));
    Rendering->SetServed(RowURL, Inspection);
    MetaTags->setRowCount(0);
    Preview->setVisible(Inspection && Inspection->PageArrived);
    if (!Inspection)
        return;
    Preview->ShowPage(QString::fromStdString(Inspection->FinalURL),
                      OneLine(Inspection->Facts.Title), OneLine(Inspection->Facts.Description));
    const std::vector<TMetaTag> &Tags = Inspection->Facts.MetaTags;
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
    delete FRun;
    Summary->setPlainText(OneLine(URL.toStdString()) + QStringLiteral("\nFetching..."));
    MetaTags->setRowCount(0);
    Preview->hide();
    FRun = new TAuditRun({URL.toStdString()}, CAFile, this);
    connect(FRun, &TAuditRun::PageDone, this,
            [this, URL](std::size_t, std::shared_ptr<const TInspection> Inspection) {
                ShowInspection(URL, std::move(Inspection));
                emit Shown();
            });
}

QString TPageReportWindow::AllText() const
{
    QString Text = Summary->toPlainText() + QStringLiteral("\n\n") + TabSeparatedTable(*MetaTags);
    const QString Rendered = Rendering->AllText();
    if (!Rendered.isEmpty())
        Text += u'\n' + Rendered;
    return Text;
}
