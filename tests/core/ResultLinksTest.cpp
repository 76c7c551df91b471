/*
 * Checks the link helpers on tables of cases. LinkTarget turns a link, as a page writes it, into
 * the address a user reaches. IsEngineSearch and IsAdRedirect tell the engine's own search links
 * and ad redirects apart from other links. SplitURL's host and path are checked for absolute,
 * scheme-relative, relative and mailto forms.
 */
#include "ResultLinks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TTargetCase
{
    const char *Link;
    const char *Target;
};

// Each link as a page writes it, and where a user who follows it arrives.
const TTargetCase TargetCases[] = {
    {"http://plain.example/a?b=1", "http://plain.example/a?b=1"},
    {"http://x.example/?a=1&amp;b=2&amp;c=&lt;3&gt;", "http://x.example/?a=1&b=2&c=<3>"},
    {"http://x.example/?a=1&amp;amp;b=2", "http://x.example/?a=1&b=2"},
    {"http://x.example/&#39;q&#x27;&#34;", "http://x.example/'q'\""},
    {"http://x.example/?a&b;&c", "http://x.example/?a&b;&c"},
    {"http://x.example/&#;&#x;&#99999999999;", "http://x.example/&#;&#x;&#99999999999;"},
    {"/url?q=https://t.example/p%3Fa%3D1%26b%3D2&amp;sa=U&amp;ved=z",
     "https://t.example/p?a=1&b=2"},
    {"/url?sa=t&amp;url=http://t.example/x%20y&amp;usg=u", "http://t.example/x y"},
    {"https://www.google.co.uk/url?q=http://t.example/&amp;sa=U", "http://t.example/"},
    {"https://google.com/url?q=http://t.example/", "http://t.example/"},
    {"/url?q=%2Furl%3Fq%3Dhttp%3A%2F%2Ft.example%2Finner", "http://t.example/inner"},
    {"https://other.example/url?q=http://t.example/",
     "https://other.example/url?q=http://t.example/"},
    {"https://www.googleusercontent.com/url?q=http://t.example/",
     "https://www.googleusercontent.com/url?q=http://t.example/"},
    {"/url?q=&amp;sa=U", "/url?q=&sa=U"},
    {"/url?query=http://t.example/", "/url?query=http://t.example/"},
    {"/url?q=http://t.example/%ZZ%4", "http://t.example/%ZZ%4"},
};

TEST(ResultLinks, LinkTarget)
{
    // Entities are decoded, and a doubly encoded &amp;amp; also ends as &, while empty or
    // out-of-range numeric ones stay as written. A /url link, relative or on one of the engine's
    // own hosts, yields its q or url parameter percent-decoded, also when one is nested in
    // another. Another host, an empty q or another parameter name keeps the link as written, and
    // bad percent escapes stay in the target.
    for (const TTargetCase &Case : TargetCases)
        EXPECT_EQ(LinkTarget(Case.Link), Case.Target) << Case.Link;
}

struct TKindCase
{
    const char *Target;
    bool Search;
    bool AdRedirect;
};

// A search link has exactly the path /search, either relative or on one of the engine's main
// hosts; a maps host, another site or /searching is not a search. An ad redirect is /aclk, either
// relative or on the ad-service host, and never on other sites.
const TKindCase KindCases[] = {
    {"/search?q=pizza&tbm=isch", true, false},
    {"/search", true, false},
    {"https://www.google.de/search?q=x", true, false},
    {"https://google.com.au/search#q", true, false},
    {"https://maps.google.com/search?q=x", false, false},
    {"https://shop.example/search?q=x", false, false},
    {"/searching?q=x", false, false},
    {"/aclk?sa=l&adurl=x", false, true},
    {"https://www.googleadservices.com/pagead/aclk?sa=L", false, true},
    {"https://shop.example/aclk/x", false, false},
};

TEST(ResultLinks, EngineOwnLinks)
{
    for (const TKindCase &Case : KindCases) {
        EXPECT_EQ(IsEngineSearch(Case.Target), Case.Search) << Case.Target;
        EXPECT_EQ(IsAdRedirect(Case.Target), Case.AdRedirect) << Case.Target;
    }
}

TEST(ResultLinks, HostOfEachForm)
{
    // The host is lower-cased and loses the user info, port, query and fragment; a scheme-relative
    // link still has a host, while relative and mailto links have none.
    EXPECT_EQ(SplitURL("https://User@WWW.Example.com:8080/p?q#f").Host, "www.example.com");
    EXPECT_EQ(SplitURL("//cdn.example/x").Host, "cdn.example");
    EXPECT_EQ(SplitURL("/url?q=http://t.example/").Host, "");
    EXPECT_EQ(SplitURL("page.html?q=http://t.example/").Path, "page.html");
    EXPECT_EQ(SplitURL("mailto:a@b.example").Host, "");
}

} // namespace
