// The meta-tag inspector's text work, without a window: the tag scan of a fetched page, the
// keyword splitter, and the keyword occurrence search over the scratch copy of the view.
//
// All three work on byte strings in one pass over their input (the occurrence search in one
// pass per keyword), so a page of many megabytes costs no more per byte than a small one.
// Offsets of the occurrence search count from 0, as selection offsets of a text view do.
// Nothing here throws except std::bad_alloc.
#pragma once

#include "StringList.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

// Every piece of PageText from a "<" to the next ">" that contains "meta", in order, exactly as
// the scan that copies the page, cuts such pieces from the front of the copy one by one and
// stops once the copy holds no "meta" or no "<". Pieces keep their line breaks.
// A ">" standing before the next "<" is dropped together with the text before it, and the
// scan moves on after it; when no ">" follows at all, the scan ends, since no piece can form.
TStringList ExtractMetaTags(std::string_view PageText);

// The most tag lines that the meta-tag view lists: a page flooded with tags is listed up to
// them, so that a hostile page cannot hold the window or its memory.
inline constexpr std::size_t MetaTagListLimit = 10'000;

// The first pieces of a scan, up to a limit, and how many the whole scan gives.
struct TMetaTagScan
{
    TStringList Tags;
    std::size_t Count = 0;
};

// The scan of ExtractMetaTags that keeps only its first Limit pieces and counts the rest.
TMetaTagScan ExtractMetaTags(std::string_view PageText, std::size_t Limit);

// Empties List, then appends the items of Text: runs of bytes 1 to 32 separate items and never
// make an empty item; an item that starts with '"' is a quoted phrase, up to the next '"' that
// is not doubled, with each doubled '"' standing for one and blanks kept; text right after its
// closing quote starts the next item; "" gives an empty item. A quoted phrase without a closing
// quote is the whole rest of Text after the opening quote, as it stands, and ends the split.
// Bytes 0 and 128 to 255 are ordinary item bytes.
// A Delimiter outside 1 to 32 is one more separator byte, with the same rules; a '"' as
// Delimiter therefore separates items and no quoted phrase can start.
void SplitDelimited(char Delimiter, std::string_view Text, TStringList &List);

// Finds Keyword in Scratch as the search that takes the first occurrence in the whole of
// Scratch, overwrites it with as many '#', and searches again until none is left. Returns the
// offsets it found, in that order, and leaves Scratch overwritten the same way.
// An empty keyword finds nothing. A keyword of '#' only would be found again in its own
// replacement for ever; it is skipped: nothing is returned and Scratch is left unchanged.
std::vector<std::size_t> OverwriteOccurrences(std::span<char> Scratch, std::string_view Keyword);
std::vector<std::size_t> OverwriteOccurrences(std::span<char16_t> Scratch,
                                              std::u16string_view Keyword);
