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
    EXPECT_EQ(QueryURL("127.0.0.1:8080", " A=b ", 2),
              "http://127.0.0.1:8080/search?q= A=b &hl=en&lr=&ie=UTF-8&oe=UTF-8&start=10&sa=N");
}

// Only the four characters that would change what the query says are encoded; everything
// else, bytes of UTF-8 and characters a URL does not allow included, goes as typed.
TEST(SearchResults, QueryURLsEncodeOnlyWhatBreaksTheQuery)
{
    struct
    {
        const char *Keywords;
        const char *InURL;
    } Cases[] = {
        {"c# tutorial", "c%23 tutorial"},
        {"c++ & co", "c%2B%2B %26 co"},
        {"100% cotton", "100%25 cotton"},
        {"%41", "%2541"}, // typed, not an escape
        {"\"exact words\" 'too' <b>", "\"exact words\" 'too' <b>"},
        {"a=b?c/d;e:f@g$h,i!j*k(l)m[n]o{p}q|r\\s^t`u~v",
         "a=b?c/d;e:f@g$h,i!j*k(l)m[n]o{p}q|r\\s^t`u~v"},
        {"caf\xc3\xa9 \t", "caf\xc3\xa9 \t"},
        {"##", "%23%23"},
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(QueryURL("h", C.Keywords, 1),
                  std::string("http://h/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=") + C.InURL)
            << C.Keywords;
        // On page 2 the keywords stand before the other parameters: an unencoded "#" would
        // cut off start=10 and bring page 1 back.
        EXPECT_EQ(QueryURL("h", C.Keywords, 2), std::string("http://h/search?q=") + C.InURL +
                                                    "&hl=en&lr=&ie=UTF-8&oe=UTF-8&start=10&sa=N")
            << C.Keywords;
    }
}

TEST(SearchResults, DropReasonIsTheFirstTestFailed)
{
    struct
    {
        const char *Link;
        TDropReason Reason;
    } Cases[] = {
        {"http://example.com/", TDropReason::Kept},
        {"https://www.google.com/search?q=x", TDropReason::ContainsGoogle}, // fails all four
        {"/search?q=google", TDropReason::ContainsGoogle},
        {"https://example.com/search?q=x", TDropReason::NoHTTP},
        {"/url?q=x", TDropReason::NoHTTP},
        {"", TDropReason::NoHTTP},
        {"/search?q=http://example.com/", TDropReason::SearchLink}, // no host either
        {"/url?q=http://example.com/", TDropReason::NoHost},
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(DropReason(C.Link), C.Reason) << C.Link;
        EXPECT_EQ(IsResultLink(C.Link), C.Reason == TDropReason::Kept) << C.Link;
    }
}

} // namespace
