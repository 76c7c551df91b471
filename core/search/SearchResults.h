// The two result pages of a search, and the filter that keeps a search's result links among all the
// links of a result page.
#pragma once

#include "StringList.h"

#include <cstddef>
#include <string>
#include <string_view>

// The address of result page 1 or 2 for Keywords on Host. The keywords go as typed (no
// trimming, no case change) but for "#", "&", "+" and "%", which are percent-encoded: as typed
// they would end the query, split it, read as a blank or start an escape, so that "c# tutorial"
// would search for "c". Every other character, a blank and quotes included, is left to the
// page loader.
std::string QueryURL(std::string_view Host, std::string_view Keywords, int Page);

// Why the filter drops a link: the first of its four tests that the link fails, in the order
// the filter applies them. Kept means it passed all four.
enum class TDropReason
{
    Kept,
    ContainsGoogle, // it contains "google"
    NoHTTP,         // it does not contain "http://"
    SearchLink,     // it contains "search?q="
    NoHost,         // its first "/" is not at position 2 or later
};
inline constexpr std::size_t DropReasonCount = std::size_t(TDropReason::NoHost) + 1;

// A result link contains "http://", contains neither "google" nor "search?q=", and has its
// first "/" at position 2 or later. All tests are exact, case included.
TDropReason DropReason(std::string_view Link);
bool IsResultLink(std::string_view Link);

// Overwrites every entry that is not a result link with the empty string, in place: the list
// keeps its length and order.
void FilterHyperlinks(TStringList &Hyperlinks);

// The rank that the result list shows for the kept link at 0-based Index of Page (1 or 2):
// page 2 counts on from 11 however many links page 1 kept.
int ListRank(int Page, int Index);
