/*
 * Tests the helpers of PageAudit.h that turn a fetch's hops, a page's facts and a typed URL into
 * short report strings. Each test calls one helper with literal inputs, mostly from small case
 * tables, and compares the exact text.
 */
#include "PageAudit.h"

#include <gtest/gtest.h>

namespace {

// Each hop gives its status, joined by " > ", and no hops give an empty string. A true fourth
// field on the last hop adds " (to http)" after the statuses.
TEST(PageAudit, NamesTheHopsAndMarksADowngrade)
{
    EXPECT_EQ(HopsText({}), "");
    EXPECT_EQ(
        HopsText(std::vector<THop>{{"http://a/", 301, "https://a/"}, {"https://a/", 200, {}}}),
        "301 > 200");
    EXPECT_EQ(
        HopsText(std::vector<THop>{{"https://a/", 302, "http://b/"}, {"http://b/", 200, {}, true}}),
        "302 > 200 (to http)");
}

// "self" means the canonical resolves to the final URL once host case, the default port 443 and
// the fragment are set aside. A trailing slash or a change of scheme gives a different URL, which
// is printed resolved; a relative one such as "p?x=1" resolves against the final URL's directory.
TEST(PageAudit, ResolvesTheCanonicalAgainstTheFinalURL)
{
    const struct
    {
        const char *Canonical, *FinalURL, *Expected;
    } Cases[] = {
        {"", "https://a.example/p", "none"},
        {"https://a.example/p", "https://a.example/p", "self"},
        {"/p", "https://A.example:443/p#top", "self"},
        {"p?x=1", "https://a.example/dir/q", "https://a.example/dir/p?x=1"},
        {"/p/", "https://a.example/p", "https://a.example/p/"},
        {"http://a.example/p", "https://a.example/p", "http://a.example/p"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(CanonicalText(C.Canonical, C.FinalURL), C.Expected) << C.Canonical;
}

// Reasons are joined with "; " in this order: status, meta robots, header, canonical. "none" and
// upper-case "NoIndex" count as noindex, and so does a "googlebot:" prefix in the header. A
// canonical "/" that resolves to the page itself gives no reason, while "/other" is named resolved
// against the page URL.
TEST(PageAudit, GivesEveryReasonAPageIsNotIndexable)
{
    using THeaders = std::vector<std::pair<std::string, std::string>>;
    const struct
    {
        int Status;
        THeaders Headers;
        TPageFacts Facts;
        const char *Expected;
    } Cases[] = {
        {200, {}, {.Robots = "index, follow", .Canonical = "/"}, ""},
        {200, {{"x-robots-tag", "noarchive"}}, {.Robots = "nofollow"}, ""},
        {200, {}, {.Robots = "NoIndex,nofollow"}, "noindex in the meta robots"},
        {200, {}, {.Robots = "none"}, "noindex in the meta robots"},
        {200, {{"x-robots-tag", "googlebot: noindex"}}, {}, "noindex in the X-Robots-Tag header"},
        {404,
         {{"x-robots-tag", "noindex"}},
         {.Robots = "noindex", .Canonical = "/other"},
         "status 404; noindex in the meta robots; noindex in the X-Robots-Tag header; "
         "canonical to http://a.example/other"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(NotIndexableReasons(C.Status, C.Headers, C.Facts, "http://a.example/"),
                  C.Expected)
            << C.Status << " " << C.Facts.Robots;
}

// Matching ignores case and includes the URL, where "fixture" is found in the host. Keywords keep
// their given spelling and order, and a place that holds none of them reads "none".
TEST(PageAudit, SaysWhereEachKeywordAppears)
{
    const std::vector<std::string> Keywords = {"Metal", "music", "fixture"};
    const TPageFacts Facts{
        .Title = "METAL Music shop", .Description = "All about metal", .FirstH1 = "Guitars"};
    EXPECT_EQ(KeywordsInText(Keywords, Facts, "http://fixture.example/music"),
              "title: Metal, music; description: Metal; H1: none; URL: music, fixture");
}

TEST(PageAudit, SummarisesStructuredDataAndOpenGraph)
{
    // No types and no errors read "none"; the error count says "script" or "scripts" by number.
    EXPECT_EQ(StructuredDataText({}), "none");
    EXPECT_EQ(StructuredDataText({.StructuredDataTypes = {"Organization", "WebSite"},
                                  .StructuredDataErrors = {"x"}}),
              "Organization, WebSite; 1 script not JSON");
    EXPECT_EQ(StructuredDataText({.StructuredDataErrors = {"x", "y"}}), "2 scripts not JSON");
    EXPECT_EQ(OpenGraphText({}), "no og:title, no og:image");
    EXPECT_EQ(OpenGraphText({.OGTitle = "t"}), "og:title; no og:image");
    EXPECT_EQ(OpenGraphText({.OGTitle = "t", .OGImage = "i"}), "og:title, og:image");
}

// An empty result means the URL can be fetched. Text of only spaces counts as empty, and the
// scheme is matched without regard to case.
TEST(PageAudit, SaysWhyATypedURLCannotBeFetched)
{
    const struct
    {
        const char *URL, *Problem;
    } Cases[] = {
        {"https://example.com/", ""},
        {"HTTP://example.com:8080/a?b=c#d", ""},
        {"", "Type the address of a page, such as https://example.com/."},
        {"  ", "Type the address of a page, such as https://example.com/."},
        {"example.com/page", "The address needs http:// or https:// at its start."},
        {"ftp://example.com/", "Only http:// and https:// addresses can be fetched."},
        {"https://exa mple.com/",
         "This is not an address that can be fetched: check its host and its characters."},
        {"https:///path",
         "This is not an address that can be fetched: check its host and its characters."},
        {"http://",
         "This is not an address that can be fetched: check its host and its characters."},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(URLProblem(C.URL), C.Problem) << C.URL;
}

} // namespace
