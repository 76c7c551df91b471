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
