/*
 * Checks how result rows and a page's meta elements become text for copying. The (rank, URL) rows
 * become tab-separated lines and a Markdown table. Meta elements listed from a view's text become
 * a tab-separated table. The cases compare whole strings, so the header wording, the column order
 * and the newline after each line are all fixed by them.
 */
#include "ResultCopies.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ResultCopies, ListTheResultsAsTabSeparatedLinesAndAsAMarkdownTable)
{
    const struct
    {
        const char *Name;
        std::vector<TResultRow> Rows;
        std::string Tabbed;
        std::string Markdown;
    } Cases[] = {
        {"no rows", {}, "Rank\tUrl of item\n", "| Rank | Url of item |\n| --- | --- |\n"},
        {"rows in list order",
         {{"1", "http://a.example/"}, {"11", "http://b.example/x?q=1&r=2"}},
         "Rank\tUrl of item\n1\thttp://a.example/\n11\thttp://b.example/x?q=1&r=2\n",
         "| Rank | Url of item |\n| --- | --- |\n| 1 | http://a.example/ |\n"
         "| 11 | http://b.example/x?q=1&r=2 |\n"},
        {"a tab or a line break in a cell keeps the row one line",
         {{"1", "http://a.example/a\tb\r\nc"}},
         "Rank\tUrl of item\n1\thttp://a.example/a b  c\n",
         "| Rank | Url of item |\n| --- | --- |\n| 1 | http://a.example/a\tb  c |\n"},
        {"pipes and backslashes shown as they are",
         {{"1", "http://a.example/a|b\\|c"}},
         "Rank\tUrl of item\n1\thttp://a.example/a|b\\|c\n",
         "| Rank | Url of item |\n| --- | --- |\n| 1 | http://a.example/a\\|b\\\\\\|c |\n"},
    };
    // In the tab form a tab, a carriage return and a line feed each become a space, so "a\tb\r\nc"
    // ends as "a b  c". The Markdown form keeps the tab and spaces out only the line break.
    // Markdown puts a backslash before each pipe and each backslash, so a|b\|c becomes a\|b\\\|c,
    // while the tab form leaves them as they are.
    for (const auto &C : Cases) {
        EXPECT_EQ(ResultsAsTabSeparated(C.Rows), C.Tabbed) << C.Name;
        EXPECT_EQ(ResultsAsMarkdown(C.Rows), C.Markdown) << C.Name;
    }
}

TEST(ResultCopies, TabulatesTheListedMetaElements)
{
    // The view's text as a click lists it: lower-cased tags that hold "meta", one a line, a tag
    // that the page wrote over two lines on two.
    const std::string View = "<meta name=\"keywords\" content=\"metal, music\">\n"
                             "<meta http-equiv=\"content-type\" content=\"text/html\">\n"
                             "<a href=\"metal.htm\">\n"
                             "<meta name=\"author\"\n  content=\"the\tfixture\">\n"
                             "<meta charset=\"utf-8\">\n"
                             "<meta property=\"og:title\" content=\"a &amp; b\">\n"
                             "<meta itemprop=\"price\" content=\"12\">\n";
    // Only tags that begin with <meta give rows, so the <a> line is skipped even though its text
    // holds "meta". The tag written over two lines is read as one, with its tab and line break
    // turned into spaces, and &amp; is decoded. Each attribute goes into its own column, which
    // stays empty when the tag lacks that attribute.
    EXPECT_EQ(MetaTagsAsTabSeparated(ListedMetaElements(View)),
              "name\tproperty\thttp-equiv\tcharset\titemprop\tcontent\n"
              "keywords\t\t\t\t\tmetal, music\n"
              "\t\tcontent-type\t\t\ttext/html\n"
              "author\t\t\t\t\tthe fixture\n"
              "\t\t\tutf-8\t\t\n"
              "\tog:title\t\t\t\ta & b\n"
              "\t\t\t\tprice\t12\n");
}

TEST(ResultCopies, ATableOfNoListedMetaElementIsItsHeader)
{
    // None of these views yields a row, so the table is only its header line.
    for (const std::string View :
         {"",
          "Could not retrieve meta tags, either url is invalid, your internet isn't working "
          "or there site contains none",
          "<a href=\"metal.htm\">\n<x <meta>\n"})
        EXPECT_EQ(MetaTagsAsTabSeparated(ListedMetaElements(View)),
                  "name\tproperty\thttp-equiv\tcharset\titemprop\tcontent\n")
            << View;
}

} // namespace
