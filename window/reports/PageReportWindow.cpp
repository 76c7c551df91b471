#include "PageReportWindow.h"

#include "PageInspection.h"
#include "ReportWindowFrame.h"
#include "TableCopies.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <string_view>

namespace {

// The response headers that the report names, as they are usually written.
constexpr std::array<std::string_view, 6> ReportedHeaders = {
    "Content-Type", "Content-Length", "Server", "X-Robots-Tag", "Retry-After", "cf-mitigated"};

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

std::string LowerCased(std::string_view Name)
{
    std::string Lower(Name);
    for (char &Character : Lower)
        if (Character >= 'A' && Character <= 'Z')
            Character = char(Character - 'A' + 'a');
    return Lower;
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
        Lines << Line;
    }
    if (Inspection.Hops.empty())
        Lines << QStringLiteral("  (none)");
    Lines << QStringLiteral("Final URL: ") + ValueOrNone(Inspection.FinalURL);
    Lines << QStringLiteral("Headers:");
    bool AnyHeader = false;
    for (const std::string_view Name : ReportedHeaders) {
        const std::string Lower = LowerCased(Name);
        for (const auto &[Field, Value] : Inspection.Headers)
            if (Field == Lower) {
                Lines << QStringLiteral("  ") +
                             QLatin1StringView(Name.data(), qsizetype(Name.size())) +
                             QStringLiteral(": ") + OneLine(Value);
                AnyHeader = true;
            }
    }
    if (!AnyHeader)
        Lines << QStringLiteral("  (none of Content-Type, Content-Length, Server, X-Robots-Tag, "
                                "Retry-After, cf-mitigated)");
}

void AddFacts(QStringList &Lines, const TInspection &Inspection)
{
    const TPageFacts &Facts = Inspection.Facts;
    const QString Description = OneLine(Facts.Description);
    Lines
        << QStringLiteral("Page:") << QStringLiteral("  Title: ") + ValueOrNone(Facts.Title)
        << QStringLiteral("  Meta description (%1 characters): ").arg(Description.toUcs4().size()) +
               ValueOrNone(Facts.Description)
        << QStringLiteral("  Meta keywords: ") + ValueOrNone(Facts.Keywords)
        << QStringLiteral("  Meta robots: ") + ValueOrNone(Facts.Robots)
        << QStringLiteral("  Canonical link: ") + ValueOrNone(Facts.Canonical)
        << QStringLiteral("  og:title: ") + ValueOrNone(Facts.OGTitle)
        << QStringLiteral("  og:description: ") + ValueOrNone(Facts.OGDescription);
    Lines << QStringLiteral("  hreflang alternates:");
    for (const auto &[Language, URL] : Facts.HrefLang)
        Lines << QStringLiteral("    ") + ValueOrNone(Language) + QStringLiteral(" ") +
                     OneLine(URL);
    if (Facts.HrefLang.empty())
        Lines.last() += QStringLiteral(" (none)");
    Lines << QStringLiteral("  Declared charset: ") + ValueOrNone(Facts.Charset)
          << QStringLiteral("  H1 elements: %1").arg(Facts.H1Count)
          << QStringLiteral("  Meta tags: %1 (in the table below)").arg(Facts.MetaTags.size());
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
    AddCloseButton(*this, *Buttons);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(Summary, 3);
    Layout->addWidget(MetaTags, 2);
    Layout->addLayout(Buttons);
}

void TPageReportWindow::ShowInspection(const QString &RowURL,
                                       std::shared_ptr<const TInspection> Inspection)
{
    Summary->setPlainText(ReportText(RowURL, Inspection.get()));
    MetaTags->setRowCount(0);
    if (!Inspection)
        return;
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

QString TPageReportWindow::AllText() const
{
    return Summary->toPlainText() + QStringLiteral("\n\n") + TabSeparatedTable(*MetaTags);
}
