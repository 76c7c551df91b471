/*
 * Builds a host's search-page addresses and blanks every link of a page that fails the result-link
 * test.
 */
#include "SearchResults.h"

#include "Text.h"

bool IsResultLink(std::string_view Link)
{
    return !Contains(Link, "google") && Contains(Link, "http://") && !Contains(Link, "search?q=") &&
           Pos("/", Link) >= 2;
}

void FilterHyperlinks(TStringList &Hyperlinks)
{
    for (std::string &Link : Hyperlinks)
        if (!IsResultLink(Link))
            Link.clear();
}

std::string QueryURL(std::string_view Host, std::string_view Keywords, int Page)
{
    std::string URL = "http://";
    URL += Host;
    // Any Page other than 1, such as 0 or 3, gets the start=10 address.
    if (Page == 1) {
        URL += "/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=";
        URL += Keywords;
    } else {
        URL += "/search?q=";
        URL += Keywords;
        URL += "&hl=en&lr=&ie=UTF-8&oe=UTF-8&start=10&sa=N";
    }
    return URL;
}
