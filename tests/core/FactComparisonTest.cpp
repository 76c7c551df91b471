/*
 * Tests the comparison of a page as served with the same page as rendered. ReadPageFacts reads
 * each page's facts, CompareFacts pairs them by key into rows marked Same, Changed, Added or
 * Removed and counts the differing ones, and ComparisonSummary and RenderFailureSentence turn the
 * result or a failed render into a sentence.
 */
#include "FactComparison.h"

#include <gtest/gtest.h>

namespace {

// A page as served, and as its script leaves it: the title replaced, a description and a
// canonical added, an Open Graph title removed, a second H1 and a JSON-LD type added.
constexpr const char *ServedPage =
    "<html><head><title>Loading</title>"
    "<meta property=\"og:title\" content=\"Shop\">"
    "<meta charset=\"utf-8\">"
    "<link rel=\"alternate\" hreflang=\"de\" href=\"/de\">"
    "</head><body><h1>Shop</h1></body></html>";
constexpr const char *RenderedPage =
    "<html><head><title>Red shoes</title>"
    "<meta charset=\"utf-8\">"
    "<link rel=\"alternate\" hreflang=\"de\" href=\"/de\">"
    "<meta name=\"description\" content=\"Shoes, red\">"
    "<link rel=\"canonical\" href=\"https://shop.example/red\">"
    "<script type=\"application/ld+json\">{\"@type\": \"Product\"}</script>"
    "</head><body><h1>Shop</h1><h1>Red shoes</h1></body></html>";

TEST(FactComparison, ScriptSetFactsAreMarkedAndCounted)
{
    const TFactComparison Comparison =
        CompareFacts(ReadPageFacts(ServedPage), ReadPageFacts(RenderedPage));

    using C = TFactChange;
    // The named facts come first in this order even when neither page has them, as robots does
    // with both sides empty; hreflang, Open Graph and raw meta rows follow, one for each key found
    // on either page.
    const std::vector<TFactRow> Expected = {
        {"title", "Loading", "Red shoes", C::Changed},
        {"description", "", "Shoes, red", C::Added},
        {"robots", "", "", C::Same},
        {"canonical", "", "https://shop.example/red", C::Added},
        {"H1 count", "1", "2", C::Changed},
        {"H1 text", "Shop", "Shop\nRed shoes", C::Changed},
        {"JSON-LD types", "", "Product", C::Added},
        {"hreflang de", "/de", "/de", C::Same},
        {"og:title", "Shop", "", C::Removed},
        {"meta property=\"og:title\"", "Shop", "", C::Removed},
        {"meta charset", "utf-8", "utf-8", C::Same},
        {"meta name=\"description\"", "", "Shoes, red", C::Added},
    };
    // Changed counts title, H1 count and H1 text; Added counts description, canonical, JSON-LD
    // types and the description tag; Removed counts both og:title rows. Together that is 9 of the
    // 12 rows.
    EXPECT_EQ(Comparison.Rows, Expected);
    EXPECT_EQ(Comparison.Changed, 3u);
    EXPECT_EQ(Comparison.Added, 4u);
    EXPECT_EQ(Comparison.Removed, 2u);
    EXPECT_EQ(ComparisonSummary(Comparison),
              "Scripts changed 9 of 12 facts: 3 changed, 4 added, 2 removed");
}

TEST(FactComparison, APageWithoutScriptsShowsNoChange)
{
    const TFactComparison Comparison =
        CompareFacts(ReadPageFacts(ServedPage), ReadPageFacts(ServedPage));

    EXPECT_EQ(Comparison.Differing(), 0u);
    // This gives 11 rows, not 12, because the description meta tag row appears only when a side
    // has that tag, while the named description row always stays.
    EXPECT_EQ(ComparisonSummary(Comparison), "Scripts changed none of the 11 facts");
}

TEST(FactComparison, ValuesOfOneKeyAreOneRow)
{
    const TFactComparison Comparison = CompareFacts(
        ReadPageFacts("<meta name=\"robots\" content=\"index\">"),
        ReadPageFacts("<meta name=\"robots\" content=\"index\"><meta name=\"robots\" "
                      "content=\"noindex\">"));

    // All values of one tag key share one row, joined by a newline, so the extra noindex makes
    // that row Changed; the robots fact at index 2 keeps only index and stays Same.
    EXPECT_EQ(Comparison.Rows.back(),
              (TFactRow{"meta name=\"robots\"", "index", "index\nnoindex", TFactChange::Changed}));
    EXPECT_EQ(Comparison.Rows[2], (TFactRow{"robots", "index", "index", TFactChange::Same}));
}

TEST(FactComparison, FailuresSayTheirKind)
{
    const std::pair<TRenderFailure, const char *> Cases[] = {
        {TRenderFailure::TimedOut, "The render timed out: why"},
        {TRenderFailure::RendererCrashed, "The page crashed the browser's renderer: why"},
        {TRenderFailure::RefusedScheme, "The render was refused: why"},
        {TRenderFailure::LoadFailed, "The browser could not load the page: why"},
        {TRenderFailure::TooLarge, "The rendered page is too large to compare: why"},
        {TRenderFailure::HelperNotRunning, "The page loader is not running: why"},
    };
    // Each failure kind gives its own opening sentence, and the reason follows after a colon.
    for (const auto &[Failure, Sentence] : Cases)
        EXPECT_EQ(RenderFailureSentence(Failure, "why"), Sentence);
}

} // namespace
