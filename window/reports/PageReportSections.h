// The page report's contents as data: sections of lines, each a label and its value, with the
// reason why a value is marked. The report's form and its text for "Copy all" are both drawn
// from these lines, so that the two cannot say different things.
//
// Every value came from the web or was made from it, and is plain text; a control character
// of a value reads as a blank, so that no value can pose as a line of the text.
#pragma once

#include <QList>
#include <QString>

#include <string_view>

struct TInspection;

struct TReportLine
{
    int Indent = 0;  // in the text, two blanks each
    QString Label{}; // empty: the value stands alone
    QString Value{}; // as shown, a mark's reason included; empty: the label heads the lines below
    QString Mark{};  // why the value is marked; empty when it is not
};

struct TReportSection
{
    QString Title; // the form's heading of the section
    QList<TReportLine> Lines;
};

// What the report says of RowURL (the selected row's URL, empty when no row is selected) and
// its last fetch (null when it has not been fetched yet). The section titled HeadersSection
// holds the response headers, each as a line labelled with its name.
QList<TReportSection> ReportSections(const QString &RowURL, const TInspection *Inspection);
// A report on URL while its fetch runs.
QList<TReportSection> FetchingSections(const QString &URL);

inline const QString HeadersSection = QStringLiteral("Headers");

// A value from the web on one line of the report.
QString OneLine(std::string_view Value);

// A line as the text writes it: "Label: Value", a heading as "Label:".
QString LineText(const TReportLine &Line);
// The lines of every section, one a line, without a line break after the last.
QString SectionsText(const QList<TReportSection> &Sections);
