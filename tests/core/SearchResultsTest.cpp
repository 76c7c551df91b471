#include "SearchResults.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchResults, KeepsOnlyResultLinks)
{
    struct
    {
        const char *Link;
        bool Kept;
    } Cases[] = {
        {"http://example.com/page.html", true},
        {"http://example.com/", true},
        {"https://example.com/page.html", false}, // no "http://" in it
        {"http://www.google.com/intl/en/about.html", false},
        {"http://example.com/?ref=google", false},
        {"http://Google.example/", true}, // only lower-case "google" is excluded
        {"http://example.com/search?q=x", false},
        {"/url?q=http://example.com/", false}, // first "/" at position 1
        {"xhttp://a", true},                   // first "/" at position 7
        {"http:/", false},                     // no "http://"
        {"", false},
        {"HTTP://EXAMPLE.COM/", false}, // exact case
    };
    for (const auto &C : Cases)
        EXPECT_EQ(IsResultLink(C.Link), C.Kept) << C.Link;
}

TEST(SearchResults, FilterOverwritesInPlaceKeepingLengthAndOrder)
{
    TStringList Links{"http://a.com/x", "https://b.com/", "http://www.google.com/",
                      "http://c.org/"};
    FilterHyperlinks(Links);
    EXPECT_EQ(Links, (TStringList{"http://a.com/x", "", "", "http://c.org/"}));
}

TEST(SearchResults, QueryURLsCarryTheKeywordsAsTyped)
{
    EXPECT_EQ(QueryURL("www.google.com", "two words", 1),
              "http://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=two words");
    EXPECT_EQ(QueryURL("127.0.0.1:8080", " A&b ", 2),
              "http://127.0.0.1:8080/search?q= A&b &hl=en&lr=&ie=UTF-8&oe=UTF-8&start=10&sa=N");
}

} // namespace
