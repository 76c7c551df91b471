/*
 * Builds the query URLs of a search's two result pages and decides which links a search keeps.
 * DropReason runs the filter's tests in a fixed order, and IsResultLink and FilterHyperlinks both
 * go through it, so a link's reason and whether it is kept always agree.
 */
#include "SearchResults.h"

#include "Text.h"

TDropReason DropReason(std::string_view Link)
{
    if (Contains(Link, "google"))
        return TDropReason::ContainsGoogle;
    if (!Contains(Link, "http://"))
        return TDropReason::NoHTTP;
    if (Contains(Link, "search?q="))
        return TDropReason::SearchLink;
    if (Pos("/", Link) < 2)
        return TDropReason::NoHost;
    return TDropReason::Kept;
}

bool IsResultLink(std::string_view Link)
{
    return DropReason(Link) == TDropReason::Kept;
}

void FilterHyperlinks(TStringList &Hyperlinks)
{
    for (std::string &Link : Hyperlinks)
        if (!IsResultLink(Link))
            Link.clear();
}

int ListRank(int Page, int Index)
{
    // Index 0 gives rank 1 on page 1 and rank 11 on page 2.
    return Index + (Page == 1 ? 1 : 11);
}

namespace {

void AppendKeywords(std::string &URL, std::string_view Keywords)
{
    // "c# tutorial" becomes "c%23 tutorial", and its blank stays as typed.
    for (const char C : Keywords) {
        switch (C) {
        case '#':
            URL += "%23";
            break;
        case '%':
            URL += "%25";
            break;
        case '&':
            URL += "%26";
            break;
        case '+':
            URL += "%2B";
            break;
        default:
            URL += C;
        }
    }
}

} // namespace

std::string QueryURL(std::string_view Host, std::string_view Keywords, int Page)
{
    std::string URL = "http://";
    URL += Host;
    if (Page == 1) {
        URL += "/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=";
        AppendKeywords(URL, Keywords);
    } else {
        URL += "/search?q=";
        AppendKeywords(URL, Keywords);
        // The start=10 offset is what makes this page 2.
        URL += "&hl=en&lr=&ie=UTF-8&oe=UTF-8&start=10&sa=N";
    }
    return URL;
}
