/*
 * Builds the clipboard texts from rows of strings. AppendLine joins one row, putting a separator
 * between cells and passing each cell through an escaping function; AppendTabbed fixes that to
 * tabs, with TabSeparatedCell flattening each cell. The Markdown path goes through MarkdownTable
 * instead, whose first row becomes the header. ListedMetaElements turns the view's text back into
 * TMetaTag records, which MetaTagsAsTabSeparated can print.
 */
#include "ResultCopies.h"

#include "MetaTags.h"

#include <initializer_list>

namespace {

// Appends the cells as one line, separated by Separator, each cell through Cell.
template <typename TCell>
void AppendLine(std::string &Text, std::initializer_list<std::string_view> Cells,
                std::string_view Before, std::string_view Separator, std::string_view After,
                TCell Cell)
{
    Text += Before;
    // First puts Separator only between cells, so {"a","b"} with a tab gives "a\tb"; an empty list
    // gives just Before and After.
    bool First = true;
    for (const std::string_view Value : Cells) {
        if (!First)
            Text += Separator;
        First = false;
        Cell(Text, Value);
    }
    Text += After;
}

void AppendFlat(std::string &Text, std::string_view Cell)
{
    Text += TabSeparatedCell(Cell);
}

void AppendMarkdownCell(std::string &Text, std::string_view Cell)
{
    // "a|b" becomes "a\|b" and a backslash is doubled, so Markdown shows the cell as written;
    // "\r\n" becomes two blanks, which keeps the row on one line.
    for (const char C : Cell) {
        if (C == '\\' || C == '|')
            Text += '\\';
        Text += (C == '\r' || C == '\n') ? ' ' : C;
    }
}

void AppendTabbed(std::string &Text, std::initializer_list<std::string_view> Cells)
{
    AppendLine(Text, Cells, "", "\t", "\n", AppendFlat);
}

constexpr std::string_view RankHeader = "Rank";
constexpr std::string_view URLHeader = "Url of item";

} // namespace

std::string ResultsAsTabSeparated(std::span<const TResultRow> Rows)
{
    std::string Text;
    AppendTabbed(Text, {RankHeader, URLHeader});
    for (const TResultRow &Row : Rows)
        AppendTabbed(Text, {Row.Rank, Row.URL});
    return Text;
}

std::string ResultsAsMarkdown(std::span<const TResultRow> Rows)
{
    std::vector<std::vector<std::string>> Table{{std::string(RankHeader), std::string(URLHeader)}};
    for (const TResultRow &Row : Rows)
        Table.push_back({Row.Rank, Row.URL});
    return MarkdownTable(Table);
}

std::string MarkdownTable(std::span<const std::vector<std::string>> Rows)
{
    std::string Text;
    for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
        for (const std::string &Cell : Rows[Row]) {
            Text += "| ";
            AppendMarkdownCell(Text, Cell);
            Text += ' ';
        }
        Text += "|\n";
        // The delimiter row has as many columns as the header, and later rows are written with
        // however many cells they have; an empty Rows gives an empty text.
        if (Row == 0) {
            for (std::size_t Column = 0; Column < Rows[0].size(); ++Column)
                Text += "| --- ";
            Text += "|\n";
        }
    }
    return Text;
}

std::vector<TMetaTag> ListedMetaElements(std::string_view ViewText)
{
    // The view lists pieces that hold "meta" with nothing but line breaks between them, so
    // the scan that cut them from the page cuts them from the view's text again.
    std::vector<TMetaTag> Elements;
    for (const std::string &Tag : ExtractMetaTags(ViewText)) {
        // Each tag is parsed as a page of its own, and its meta elements are appended in the order
        // the scan gives the tags.
        std::vector<TMetaTag> Found = ReadPageFacts(Tag).MetaTags;
        Elements.insert(Elements.end(), std::make_move_iterator(Found.begin()),
                        std::make_move_iterator(Found.end()));
    }
    return Elements;
}

std::string MetaTagsAsTabSeparated(std::span<const TMetaTag> Tags)
{
    std::string Text;
    AppendTabbed(Text, {"name", "property", "http-equiv", "charset", "itemprop", "content"});
    for (const TMetaTag &Tag : Tags)
        AppendTabbed(
            Text, {Tag.Name, Tag.Property, Tag.HTTPEquiv, Tag.Charset, Tag.ItemProp, Tag.Content});
    return Text;
}

std::string TabSeparatedCell(std::string_view Cell)
{
    std::string Flat(Cell);
    for (char &C : Flat)
        if (C == '\t' || C == '\r' || C == '\n')
            C = ' ';
    return Flat;
}
