/*
 * Turns the inspection of one row's URL into report sections of labelled lines, the data from
 * which both the report window's form and its "Copy all" text are drawn. ReportSections chooses
 * among three cases: no row selected, a row not fetched yet, or a fetched row. A fetched row
 * always gets the Fetch and Headers sections, an Outcome section when the fetch failed, and the
 * page's fact sections when the page arrived. Each value passes through OneLine, and Marked
 * attaches a reason both to the shown value and to the line's Mark. LineText and SectionsText
 * write the lines as plain text, indenting two blanks per level.
 */
#include "PageReportSections.h"

#include "PageAudit.h"
#include "PageInspection.h"
#include "SnippetPreview.h"

#include <QStringList>

#include <string_view>

namespace {

// An empty value reads as "(none)"; any other value goes through OneLine, so its control
// characters become blanks.
QString ValueOrNone(std::string_view Value)
{
    return Value.empty() ? QStringLiteral("(none)") : OneLine(Value);
}

// Value with the reason of its mark after it, so that the text says what the colour says.
TReportLine Marked(int Indent, const QString &Label, const QString &Value, const QString &Reason)
{
    // The reason is appended in parentheses and also kept as the line's Mark, so the text says
    // what the colour says. For example, Value "2" with Reason "more than one" gives "2 (more than
    // one)". An empty reason leaves the value as it is and the line unmarked.
    return {Indent, Label, Reason.isEmpty() ? Value : Value + QStringLiteral(" (%1)").arg(Reason),
            Reason};
}

TReportSection FetchSection(const TInspection &Inspection)
{
    TReportSection Section{QStringLiteral("Fetch"), {}};
    QList<TReportLine> &Lines = Section.Lines;
    // "Answers" has no value, so it is written as a heading ("Answers:"), and the hop lines at
    // indent 1 below belong to it.
    Lines << TReportLine{0, QStringLiteral("Asked"), OneLine(Inspection.URL)}
          << TReportLine{0, QStringLiteral("Command"), CommandName(Inspection.Command)}
          << TReportLine{0, QStringLiteral("Answers")};
    for (std::size_t I = 0; I < Inspection.Hops.size(); ++I) {
        const THop &Hop = Inspection.Hops[I];
        // Hops are numbered from 1, and each shows its status before its URL. A second hop
        // answered with 301 reads "2. 301 " followed by the URL, plus its Location when the answer
        // had one.
        QString Value =
            QStringLiteral("%1. %2 %3").arg(I + 1).arg(Hop.Status).arg(OneLine(Hop.URL));
        if (!Hop.Location.empty())
            Value += QStringLiteral("  Location: ") + OneLine(Hop.Location);
        // Only a hop flagged as a downgrade gets a reason, so only such a hop is coloured in the
        // form.
        Lines << Marked(1, {}, Value,
                        Hop.Downgrade ? QStringLiteral("a downgrade from https to http")
                                      : QString());
    }
    // With no hops, a "(none)" line stands under the Answers heading, so the heading never ends up
    // empty.
    if (Inspection.Hops.empty())
        Lines << TReportLine{1, {}, QStringLiteral("(none)")};
    Lines << TReportLine{0, QStringLiteral("Final URL"), ValueOrNone(Inspection.FinalURL)};
    if (!Inspection.StatusLine.empty())
        Lines << TReportLine{0, QStringLiteral("Status line"), OneLine(Inspection.StatusLine)};
    // A negative time is left out of the report.
    if (Inspection.Milliseconds >= 0)
        Lines << TReportLine{0, QStringLiteral("Time to the last byte"),
                             QStringLiteral("%1 ms").arg(Inspection.Milliseconds)};
    // The size is shown only when a page arrived, since BodyBytes says nothing otherwise.
    if (Inspection.PageArrived)
        Lines << TReportLine{0, QStringLiteral("Size"),
                             QStringLiteral("%1 bytes").arg(Inspection.BodyBytes)};
    return Section;
}

TReportSection HeaderLines(const TInspection &Inspection)
{
    // The first line repeats the section title with no value. The form skips it, and the window's
    // table skips it because its value is empty.
    TReportSection Section{HeadersSection, {TReportLine{0, HeadersSection}}};
    // One line per header field, in the order of HeaderFields, each labelled with the field's
    // name.
    for (const auto &[Name, Value] : Inspection.HeaderFields)
        Section.Lines << TReportLine{1, OneLine(Name), OneLine(Value)};
    if (Inspection.HeaderFields.empty())
        Section.Lines << TReportLine{1, {}, QStringLiteral("(none read)")};
    return Section;
}

// A title's or a description's width as a result measures it, marked where it is cut there
// or missing.
TReportLine WidthLine(const QString &What, const QString &Text, int Pixels, int Limit)
{
    // Characters are counted as code points via toUcs4, so a character outside the basic plane
    // counts once, not as two UTF-16 units.
    const int Characters = int(Text.toUcs4().size());
    // Cut is tested before missing, so an overlong text is always marked cut. For example, 70
    // characters measuring 620 px against a limit of 600 read "70 characters, 620 px (past the 600
    // px a result shows: cut)".
    return Marked(1, What + QStringLiteral(" width"),
                  QStringLiteral("%1 characters, %2 px").arg(Characters).arg(Pixels),
                  Pixels > Limit ? QStringLiteral("past the %1 px a result shows: cut").arg(Limit)
                  : Characters == 0 ? QStringLiteral("missing")
                                    : QString());
}

// A heading line over the list of (name, value) pairs, each indented under it.
void AddPairs(QList<TReportLine> &Lines, const QString &Title,
              const std::vector<std::pair<std::string, std::string>> &Pairs)
{
    // The heading's value is "(none)" when there are no pairs. Otherwise it is empty, so the
    // heading leads the pairs at indent 2, each written as name, blank, value.
    Lines << TReportLine{1, Title, Pairs.empty() ? QStringLiteral("(none)") : QString()};
    for (const auto &[Name, Value] : Pairs)
        Lines << TReportLine{2, {}, ValueOrNone(Name) + u' ' + OneLine(Value)};
}

TReportSection IndexabilitySection(const TInspection &Inspection)
{
    // The status judged is that of the last hop, the final answer; it is 0 when there are no hops.
    const int Status = Inspection.Hops.empty() ? 0 : Inspection.Hops.back().Status;
    // An empty list of reasons means the page is indexable. Otherwise the reasons follow "no: "
    // and also become the mark, so a "no" is coloured.
    const QString Reasons = OneLine(
        NotIndexableReasons(Status, Inspection.Headers, Inspection.Facts, Inspection.FinalURL));
    return {
        QStringLiteral("Page"),
        {TReportLine{0, QStringLiteral("Page")},
         TReportLine{1, QStringLiteral("Indexable"),
                     Reasons.isEmpty() ? QStringLiteral("yes") : QStringLiteral("no: ") + Reasons,
                     Reasons}}};
}

TReportSection TitleSection(const TPageFacts &Facts)
{
    // The width is measured on the one-line text, while the shown value goes through ValueOrNone.
    // An empty title therefore shows "(none)" yet counts 0 characters and is marked missing.
    const QString Title = OneLine(Facts.Title);
    return {QStringLiteral("Title"),
            {TReportLine{1, QStringLiteral("Title"), ValueOrNone(Facts.Title)},
             WidthLine(QStringLiteral("Title"), Title, TitlePixels(Title), TitlePixelLimit)}};
}

TReportSection DescriptionSection(const TPageFacts &Facts)
{
    const QString Description = OneLine(Facts.Description);
    return {
        QStringLiteral("Description"),
        {TReportLine{
             1, QStringLiteral("Meta description (%1 characters)").arg(Description.toUcs4().size()),
             ValueOrNone(Facts.Description)},
         WidthLine(QStringLiteral("Description"), Description, DescriptionPixels(Description),
                   DescriptionPixelLimit)}};
}

TReportSection CanonicalSection(const TInspection &Inspection)
{
    const QString Verdict = OneLine(CanonicalText(Inspection.Facts.Canonical, Inspection.FinalURL));
    // Any verdict other than "self" or "none" names another page and is marked.
    const bool Elsewhere = Verdict != QStringLiteral("self") && Verdict != QStringLiteral("none");
    return {QStringLiteral("Canonical"),
            {Marked(1, QStringLiteral("Canonical"), Verdict,
                    Elsewhere ? QStringLiteral("another page") : QString()),
             TReportLine{1, QStringLiteral("Canonical link"),
                         ValueOrNone(Inspection.Facts.Canonical)}}};
}

TReportSection RobotsSection(const TInspection &Inspection)
{
    QStringList Header;
    // Every x-robots-tag header is collected, with the name compared as written in lowercase, and
    // several are joined with ", ".
    for (const auto &[Name, Value] : Inspection.Headers)
        if (Name == "x-robots-tag")
            Header << OneLine(Value);
    return {QStringLiteral("Robots"),
            {TReportLine{1, QStringLiteral("Meta robots"), ValueOrNone(Inspection.Facts.Robots)},
             TReportLine{1, QStringLiteral("Robots header (X-Robots-Tag)"),
                         Header.isEmpty() ? QStringLiteral("(none)")
                                          : Header.join(QStringLiteral(", "))}}};
}

TReportSection AlternatesSection(const TPageFacts &Facts)
{
    TReportSection Section{QStringLiteral("hreflang"), {}};
    AddPairs(Section.Lines, QStringLiteral("hreflang alternates"), Facts.HrefLang);
    return Section;
}

TReportSection SocialSection(const TPageFacts &Facts)
{
    TReportSection Section{
        QStringLiteral("Open Graph and Twitter card"),
        {TReportLine{1, QStringLiteral("og:title"), ValueOrNone(Facts.OGTitle)},
         TReportLine{1, QStringLiteral("og:description"), ValueOrNone(Facts.OGDescription)}}};
    AddPairs(Section.Lines, QStringLiteral("Open Graph"), Facts.OpenGraph);
    AddPairs(Section.Lines, QStringLiteral("Twitter card"), Facts.TwitterCard);
    return Section;
}

TReportSection HeadingsSection(const TPageFacts &Facts)
{
    // A page with more than one H1 is marked. Each heading is indented 1 plus its level, so an H1
    // lies at 2 and an H3 at 4 under the list's heading.
    TReportSection Section{
        QStringLiteral("Headings"),
        {Marked(1, QStringLiteral("H1 elements"), QString::number(Facts.H1Count),
                Facts.H1Count > 1 ? QStringLiteral("more than one") : QString()),
         TReportLine{1, QStringLiteral("Headings (H1 to H3, at most %1)").arg(HeadingLimit),
                     Facts.Headings.empty() ? QStringLiteral("(none)") : QString()}}};
    for (const THeading &Heading : Facts.Headings)
        Section.Lines << TReportLine{1 + Heading.Level,
                                     {},
                                     QStringLiteral("H%1 ").arg(Heading.Level) +
                                         OneLine(Heading.Text)};
    return Section;
}

TReportSection StructuredDataSection(const TPageFacts &Facts)
{
    TReportSection Section{QStringLiteral("Structured data"),
                           {TReportLine{1, QStringLiteral("Structured data (JSON-LD @type)"),
                                        OneLine(StructuredDataText(Facts))}}};
    // Each error stands alone at indent 2 and is its own mark, so every error is coloured.
    for (const std::string &Error : Facts.StructuredDataErrors)
        Section.Lines << TReportLine{2, {}, OneLine(Error), OneLine(Error)};
    return Section;
}

TReportSection OtherSection(const TInspection &Inspection)
{
    const TPageFacts &Facts = Inspection.Facts;
    TReportSection Section{
        QStringLiteral("Other"),
        {TReportLine{1, QStringLiteral("Meta keywords"), ValueOrNone(Facts.Keywords)},
         TReportLine{1, QStringLiteral("Declared charset"), ValueOrNone(Facts.Charset)},
         TReportLine{1, QStringLiteral("Meta tags"),
                     QStringLiteral("%1 (in the table of meta tags)").arg(Facts.MetaTags.size())}}};
    // This note appears only when the facts were read from part of the body. The MiB figure is
    // PageFactsLimit divided by 1024 * 1024 in integer arithmetic.
    if (Inspection.FactsBytes < Inspection.BodyBytes)
        Section.Lines << TReportLine{
            1,
            {},
            QStringLiteral("The page has %1 bytes; these facts come from its first %2 "
                           "(at most %3 tags and %4 MiB).")
                .arg(Inspection.BodyBytes)
                .arg(Inspection.FactsBytes)
                .arg(PageFactsTagLimit)
                .arg(PageFactsLimit / (1024 * 1024))};
    return Section;
}

void AddFacts(QList<TReportSection> &Sections, const TInspection &Inspection)
{
    // When the facts could not be read, one Page line with the failure replaces all the fact
    // sections.
    if (!Inspection.FactsFailure.empty()) {
        Sections << TReportSection{
            QStringLiteral("Page"),
            {TReportLine{0, QStringLiteral("Page"), OneLine(Inspection.FactsFailure)}}};
        return;
    }
    const TPageFacts &Facts = Inspection.Facts;
    // The sections appear in the report in this order.
    Sections << IndexabilitySection(Inspection) << TitleSection(Facts) << DescriptionSection(Facts)
             << CanonicalSection(Inspection) << RobotsSection(Inspection)
             << AlternatesSection(Facts) << SocialSection(Facts) << HeadingsSection(Facts)
             << StructuredDataSection(Facts) << OtherSection(Inspection);
}

TReportSection Sentences(const QString &URL, const QString &Sentence)
{
    // Both lines have no label, so each stands alone: the URL, then the sentence.
    return {QStringLiteral("Fetch"),
            {TReportLine{0, {}, OneLine(URL.toStdString())}, TReportLine{0, {}, Sentence}}};
}

} // namespace

QString OneLine(std::string_view Value)
{
    // The bytes are decoded as UTF-8. Each character of category Other_Control, such as a line
    // break or a tab, becomes a blank, so a value cannot break a line of the text.
    QString Text = QString::fromUtf8(Value.data(), qsizetype(Value.size()));
    for (QChar &Character : Text)
        if (Character.category() == QChar::Other_Control)
            Character = u' ';
    return Text;
}

QList<TReportSection> ReportSections(const QString &RowURL, const TInspection *Inspection)
{
    // With no selected row, the report is a single sentence saying so.
    if (RowURL.isEmpty())
        return {{QStringLiteral("Fetch"),
                 {TReportLine{0, {}, QStringLiteral("No row of the result list is selected.")}}}};
    // For a row not fetched yet, the sentence names the fetch command whose menu entry fetches it.
    if (!Inspection)
        return {Sentences(RowURL, QStringLiteral("Not fetched yet: click the row, or choose \"") +
                                      CommandName(TFetchCommand::HTTPSMetaTags) +
                                      QStringLiteral("\" in its menu."))};
    QList<TReportSection> Sections{FetchSection(*Inspection), HeaderLines(*Inspection)};
    // A failure adds an Outcome section after the headers. Fact sections may still follow when a
    // page arrived despite the failure.
    if (!Inspection->Failure.empty())
        Sections << TReportSection{
            QStringLiteral("Outcome"),
            {TReportLine{0, QStringLiteral("Outcome"), OneLine(Inspection->Failure)}}};
    if (Inspection->PageArrived)
        AddFacts(Sections, *Inspection);
    return Sections;
}

QList<TReportSection> FetchingSections(const QString &URL)
{
    return {Sentences(URL, QStringLiteral("Fetching..."))};
}

QString LineText(const TReportLine &Line)
{
    // Each indent level is two blanks.
    const QString Blanks(2 * Line.Indent, u' ');
    if (Line.Label.isEmpty())
        return Blanks + Line.Value;
    // A line with a label and no value is written "Label:" as a heading; otherwise it is "Label:
    // Value".
    return Blanks + Line.Label + u':' + (Line.Value.isEmpty() ? QString() : u' ' + Line.Value);
}

QString SectionsText(const QList<TReportSection> &Sections)
{
    QStringList Lines;
    for (const TReportSection &Section : Sections)
        for (const TReportLine &Line : Section.Lines)
            Lines << LineText(Line);
    // The lines are joined with line breaks, so there is none after the last line.
    return Lines.join(u'\n');
}
