// The texts that the copy commands of the window put on the clipboard: the result list as
// tab-separated lines or as a Markdown table, and the listed meta tags as a table of their
// attributes. Texts are UTF-8, every line ends with "\n", and each row of a table stays one
// line: a tab or a line break inside a cell becomes a blank. Nothing here throws except
// std::bad_alloc.
#pragma once

#include "PageFacts.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Cell as one cell of a tab-separated line: its tabs and line breaks become blanks.
std::string TabSeparatedCell(std::string_view Cell);

// One row of the result list: its two columns as shown.
struct TResultRow
{
    std::string Rank;
    std::string URL;
};

// "Rank<TAB>Url of item", then one line "rank<TAB>url" per row, in order.
std::string ResultsAsTabSeparated(std::span<const TResultRow> Rows);

// A Markdown table with the same header and rows; "\" and "|" in a cell are escaped so that
// the cell shows them as they are.
std::string ResultsAsMarkdown(std::span<const TResultRow> Rows);

// A Markdown table of Rows, the first one its header, escaped as ResultsAsMarkdown escapes.
std::string MarkdownTable(std::span<const std::vector<std::string>> Rows);

// The meta elements among the tags that the meta-tag view lists in ViewText (each tag runs
// from a "<" to the first ">" after it, as the view's scan cut it), in order, each tag read
// on its own with ReadPageFacts. A tag that is no meta element, such as a link to metal.htm,
// gives nothing; so does the view's failure message.
std::vector<TMetaTag> ListedMetaElements(std::string_view ViewText);

// "name<TAB>property<TAB>http-equiv<TAB>charset<TAB>itemprop<TAB>content", then one line
// per tag with those attributes, an absent one empty.
std::string MetaTagsAsTabSeparated(std::span<const TMetaTag> Tags);
