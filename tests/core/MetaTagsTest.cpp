/*
 * Tests the meta-tag scanner, the delimited splitter and the keyword overwriter from MetaTags.h,
 * each against its counterpart from MetaTagsLiteral.h. Hand-written tables fix the expected output
 * for edge cases, and every table also runs the literal version, so that version can serve as the
 * oracle. Seeded random texts built from small sets of pieces then compare the two versions over
 * tens of thousands of inputs, stopping at the first mismatch and printing it. TRandomText
 * supplies those inputs, and Lines turns a TStringList into a vector that EXPECT_EQ can compare
 * and print.
 */
#include "MetaTags.h"

#include "MetaTagsLiteral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using TLines = std::vector<std::string>;

// Copies the list element by element through begin and end, so the results of both versions
// compare as the same type.
TLines Lines(const TStringList &List)
{
    return TLines(List.begin(), List.end());
}

// Random text made of the given pieces; fixed seeds keep every run identical.
class TRandomText
{
public:
    // The same seed gives the same std::mt19937 sequence, so a page that fails reappears on every
    // rerun.
    explicit TRandomText(unsigned Seed) : FEngine(Seed) {}

    // Draws a count from 0 to MaxPieces inclusive, then appends that many pieces chosen uniformly.
    // Empty text is therefore a possible result, and Pieces must not be empty.
    std::string Make(const std::vector<std::string> &Pieces, std::size_t MaxPieces)
    {
        std::string Text;
        // Below(MaxPieces + 1) yields 0 to MaxPieces; with MaxPieces 30 a page holds up to 30
        // pieces.
        const std::size_t Count = Below(MaxPieces + 1);
        for (std::size_t I = 0; I < Count; ++I)
            Text += Pieces[Below(Pieces.size())];
        return Text;
    }
    // Returns a value in [0, Limit - 1]; Limit must be at least 1.
    std::size_t Below(std::size_t Limit)
    {
        return std::uniform_int_distribution<std::size_t>(0, Limit - 1)(FEngine);
    }

private:
    // Make and Below share this engine, and every draw advances it, so the order of the calls
    // fixes all later text.
    std::mt19937 FEngine;
};

// A piece runs from a '<' to the first '>' after it, and it is listed only if it holds the exact
// lower-case bytes "meta" anywhere. The rows show that quotes and tag syntax are ignored, that a
// '>' before any '<' is skipped and that an unclosed last piece is dropped. For example, "<x
// <meta>>" gives "<x <meta>" and then only a stray '>'.
TEST(ExtractMetaTags, ListsEachPieceFromFirstOpeningToFirstClosingThatHoldsMeta)
{
    struct
    {
        const char *Name;
        std::string Page;
        TLines Expected;
    } Cases[] = {
        {"meta tag in the head",
         "<html><head><meta name=\"keywords\" content=\"x\"></head></html>",
         {"<meta name=\"keywords\" content=\"x\">"}},
        {"meta in an attribute value",
         "<a href=\"metal.htm\">metal</a>",
         {"<a href=\"metal.htm\">"}},
        {"meta only in body text", "<p>metal music</p>", {}},
        {"comparison is exact", "<META NAME=\"x\">", {}},
        {"several in order", "<meta a><b><x meta><meta c>", {"<meta a>", "<x meta>", "<meta c>"}},
        {"tag over lines keeps its breaks",
         "<meta\r\nname=\"a\"\ncontent=\"b\">",
         {"<meta\r\nname=\"a\"\ncontent=\"b\">"}},
        {"a second opening stays in the piece", "<x <meta>>", {"<x <meta>"}},
        {"pieces are cut, not tags parsed", "<a title=\"1>2\" name=meta>", {}},
        {"text between pieces never forms a piece", "<a>meta<b>", {}},
        {"stray closing before the opening is dropped", "a > b <meta>", {"<meta>"}},
        {"several stray closings", ">>x>meta<meta>", {"<meta>"}},
        {"no closing after the opening", "<meta name=x", {}},
        {"no closing after a listed piece", "<meta a> <meta b", {"<meta a>"}},
        {"no opening", "meta>", {}},
        {"empty page", "", {}},
        {"bytes of any value", std::string("<meta \0\xff>", 9), {std::string("<meta \0\xff>", 9)}},
    };
    for (const auto &C : Cases) {
        // Both versions must match the table; this keeps the literal scan trustworthy as the
        // oracle of the random test below.
        EXPECT_EQ(Lines(ExtractMetaTags(C.Page)), C.Expected) << C.Name;
        EXPECT_EQ(Lines(LiteralExtractMetaTags(C.Page)), C.Expected) << "literal: " << C.Name;
    }
}

// Compares the whole list, the full count under a limit of 1 and the single kept piece.
TEST(ExtractMetaTags, GivesTheLiteralScansPiecesOnRandomPages)
{
    // Short runs of "me", "ta" and "meta" make "meta" form often, also across cut pieces.
    const std::vector<std::string> Pieces = {"<", ">",  "m",  "e",  "t",   "a",
                                             "x", "\n", "me", "ta", "meta"};
    TRandomText Random(4711);
    // There are 50000 pages of up to 30 pieces each. ASSERT stops at the first mismatch, so the
    // printed page is the one to reproduce.
    for (int Round = 0; Round < 50000; ++Round) {
        const std::string Page = Random.Make(Pieces, 30);
        const TLines Literal = Lines(LiteralExtractMetaTags(Page));
        ASSERT_EQ(Lines(ExtractMetaTags(Page)), Literal) << "page: \"" << Page << '"';
        // With a limit of 1, Count must still equal the number of pieces on the whole page, while
        // Tags keeps only the first.
        const TMetaTagScan FirstOnly = ExtractMetaTags(Page, 1);
        ASSERT_EQ(FirstOnly.Count, Literal.size()) << "page: \"" << Page << '"';
        // Adds 0 or 1 to begin, so no iterator moves past the end of an empty literal list.
        ASSERT_EQ(Lines(FirstOnly.Tags),
                  TLines(Literal.begin(), Literal.begin() + (Literal.empty() ? 0 : 1)))
            << "page: \"" << Page << '"';
    }
}

TEST(ExtractMetaTags, KeepsTheFirstPiecesUpToTheLimitAndCountsThemAll)
{
    // Three pieces hold "meta": "<metal>" counts because any substring matches. The ">y" between
    // pieces and the unclosed "<meta d" are dropped.
    const std::string Page = "<meta a> x <b meta>>y<metal><c><meta d";
    const TLines All = {"<meta a>", "<b meta>", "<metal>"};
    // Limits 0 to 4 cover none kept, a partial prefix, exactly all, and one beyond.
    for (std::size_t Limit = 0; Limit <= All.size() + 1; ++Limit) {
        const TMetaTagScan Scan = ExtractMetaTags(Page, Limit);
        // Kept is min(Limit, 3), so a limit of 4 still keeps 3.
        const auto Kept = static_cast<std::ptrdiff_t>(std::min(Limit, All.size()));
        EXPECT_EQ(Lines(Scan.Tags), TLines(All.begin(), All.begin() + Kept)) << "limit " << Limit;
        EXPECT_EQ(Scan.Count, All.size()) << "limit " << Limit;
    }
}

// The rows expect runs of the delimiter, or of bytes from 0x01 to 0x20, to act as one separator;
// NUL and bytes above 0x7f stay in tokens. A token that starts with '"' runs to a closing quote, a
// doubled quote inside it gives one quote, and text after the close starts a new token. An
// unclosed quote takes the rest as written, so "\"ab\"\"c d" keeps both of its quotes.
TEST(SplitDelimited, SplitsAtSeparatorRunsAndQuotedPhrases)
{
    struct
    {
        char Delimiter;
        std::string Text;
        TLines Expected;
    } Cases[] = {
        {' ', "\"meta name\" keywords", {"meta name", "keywords"}},
        {' ', "a  b", {"a", "b"}},
        {' ', "", {}},
        {' ', " \t\r\n ", {}},
        {' ',
         "\x01"
         "a\x1f"
         "b\t\x20"
         "c ",
         {"a", "b", "c"}},
        {' ', "a\"b c\"", {"a\"b", "c\""}},
        {' ', "\"\"", {""}},
        {' ', "\"\" x \"\"", {"", "x", ""}},
        {' ', "\"a\"\"b\"", {"a\"b"}},
        {' ', "\"\"\"\"", {"\""}},
        {' ', "\"a b\"cd e", {"a b", "cd", "e"}},
        {' ', "\"ab c", {"ab c"}},
        {' ', "x \"ab\"\"c d", {"x", "ab\"\"c d"}},
        {' ', "x \"", {"x", ""}},
        {' ', "caf\xc3\xa9 \xa0\xff", {"caf\xc3\xa9", "\xa0\xff"}},
        {' ', std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
        {',', "a,b,,c, d", {"a", "b", "c", "d"}},
        {',', "\"a,b\",c", {"a,b", "c"}},
        {'"', "a\"b \"c", {"a", "b", "c"}},
    };
    for (const auto &C : Cases) {
        // The list starts with an entry, which checks that SplitDelimited replaces its contents
        // instead of appending.
        TStringList List = {"left over"};
        SplitDelimited(C.Delimiter, C.Text, List);
        EXPECT_EQ(Lines(List), C.Expected)
            << "delimiter '" << C.Delimiter << "', text \"" << C.Text << '"';
        EXPECT_EQ(Lines(LiteralSplitDelimited(C.Delimiter, C.Text)), C.Expected)
            << "literal: delimiter '" << C.Delimiter << "', text \"" << C.Text << '"';
    }
}

TEST(SplitDelimited, GivesTheLiteralSplitOnRandomText)
{
    const std::vector<std::string> Pieces = {" ",  "\"",   "\"\"", "a",    "b",
                                             "\t", "\x01", ",",    "\xe9", std::string(1, '\0')};
    TRandomText Random(815);
    // '"' makes the delimiter also the quote character, and '\0' makes NUL a separator although
    // NUL is otherwise kept inside tokens.
    for (const char Delimiter : {' ', ',', '"', '\0'}) {
        for (int Round = 0; Round < 20000; ++Round) {
            const std::string Text = Random.Make(Pieces, 20);
            // A fresh list for each round keeps earlier rounds out of the comparison.
            TStringList List;
            SplitDelimited(Delimiter, Text, List);
            ASSERT_EQ(Lines(List), Lines(LiteralSplitDelimited(Delimiter, Text)))
                << "delimiter '" << Delimiter << "', text \"" << Text << '"';
        }
    }
}

// Each call finds the keyword, records its offset and overwrites it with '#' of equal length, then
// searches again from the front, so the marks can join with the text around them. For "aaa#" and
// "a#": a match at 2 gives "aa##", a match at 1 gives "a###", and a match at 0 gives "####". An
// empty keyword, or one made only of '#', finds nothing.
TEST(OverwriteOccurrences, FindsAsTheSearchFromTheFrontAfterEachOverwrite)
{
    struct
    {
        std::string Scratch;
        std::vector<std::string> Keywords; // searched one after the other
        std::vector<std::size_t> Offsets;  // of all keywords, in order
        // The scratch once every keyword has run.
        std::string After;
    } Cases[] = {
        {"aaa", {"aa"}, {0}, "##a"},
        {"<metal> meta", {"meta"}, {1, 8}, "<####l> ####"},
        {"key keyword", {"key", "keyword"}, {0, 4}, "### ###word"},
        {"Keyword", {"Keyword", "keyword"}, {0}, "#######"},
        {"keyword", {"Keyword"}, {}, "keyword"},
        {"abc", {""}, {}, "abc"},
        {"a## #", {"##", "#"}, {}, "a## #"},
        {"aaa#", {"a#"}, {2, 1, 0}, "####"},
        {"#aa#a", {"#a"}, {0, 1, 3}, "#####"},
        {"ab#b", {"a", "#b"}, {0, 0, 2}, "####"},
    };
    for (const auto &C : Cases) {
        // A copy, because OverwriteOccurrences changes its scratch in place.
        std::string Scratch = C.Scratch;
        std::vector<std::size_t> Offsets;
        // Keywords run in turn on one scratch, so an earlier keyword's marks affect later ones:
        // "a" turns "ab#b" into "#b#b", where "#b" then matches at 0 and 2.
        for (const std::string &Keyword : C.Keywords) {
            const auto Found = OverwriteOccurrences(Scratch, Keyword);
            Offsets.insert(Offsets.end(), Found.begin(), Found.end());
        }
        EXPECT_EQ(Offsets, C.Offsets) << "scratch \"" << C.Scratch << '"';
        EXPECT_EQ(Scratch, C.After) << "scratch \"" << C.Scratch << '"';
    }
}

TEST(OverwriteOccurrences, CountsInUtf16CodeUnits)
{
    // U+00E9 is one UTF-16 unit and U+1F600 is a surrogate pair of two units, so "key" starts at 4
    // and U+1F600 at 1 and 8, each replaced by two '#'.
    std::u16string Scratch = u"\u00e9\U0001F600 key \U0001F600";
    EXPECT_EQ(OverwriteOccurrences(Scratch, u"key"), std::vector<std::size_t>{4});
    EXPECT_EQ(OverwriteOccurrences(Scratch, u"\U0001F600"), (std::vector<std::size_t>{1, 8}));
    EXPECT_TRUE(Scratch == u"\u00e9## ### ##");
}

TEST(OverwriteOccurrences, GivesTheLiteralSearchOnRandomText)
{
    // With only '#', 'a' and 'b', keywords often overlap with earlier marks, which tests the
    // search from the front.
    const std::vector<std::string> Pieces = {"#", "a", "b"};
    TRandomText Random(90210);
    for (int Round = 0; Round < 50000; ++Round) {
        const std::string Original = Random.Make(Pieces, 40);
        std::string Fast = Original;
        std::string Literal = Original;
        for (int Count = 0; Count < 3; ++Count) {
            // Up to three keywords of up to four pieces each; an empty keyword is possible.
            const std::string Keyword = Random.Make(Pieces, 4);
            ASSERT_EQ(OverwriteOccurrences(Fast, Keyword),
                      LiteralOverwriteOccurrences<char>(Literal, Keyword))
                << "scratch \"" << Original << "\", keyword \"" << Keyword << '"';
            // The scratch texts must match too, not only the offsets.
            ASSERT_EQ(Fast, Literal)
                << "scratch \"" << Original << "\", keyword \"" << Keyword << '"';
        }
    }
}

} // namespace
