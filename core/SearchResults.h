// The two result pages of a search, and the filter that keeps a search's result links among all the
// links of a result page.
#pragma once

#include "StringList.h"

#include <string>
#include <string_view>

// The address of result page 1 or 2 for Keywords on Host, the keywords as typed: no
// trimming, no case change, no escaping.
std::string QueryURL(std::string_view Host, std::string_view Keywords, int Page);

// A result link contains "http://", contains neither "google" nor "search?q=", and has its
// first "/" at position 2 or later. All tests are exact, case included.
bool IsResultLink(std::string_view Link);

// Overwrites every entry that is not a result link with the empty string, in place: the list
// keeps its length and order.
void FilterHyperlinks(TStringList &Hyperlinks);
