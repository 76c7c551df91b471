// Feeds arbitrary bytes to the meta-tag scan as a page. Every piece must be a "<" ... ">" run
// of the page that holds "meta" and no earlier ">", the pieces must stand in the page in order
// without overlap, and on pages small enough for it the literal scan must give the same list.
#include "MetaTags.h"
#include "MetaTagsLiteral.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Large enough for pages with many pieces, small enough that the literal scan, which copies
// the rest of the page for every piece, keeps the fuzzer fast.
constexpr std::size_t LiteralLimit = 2048;

void Check(bool Ok)
{
    if (!Ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const std::string_view Page(reinterpret_cast<const char *>(Data), Size);
    const TStringList Pieces = ExtractMetaTags(Page);
    std::size_t From = 0;
    for (const std::string &Piece : Pieces) {
        Check(Piece.front() == '<' && Piece.find('>') == Piece.size() - 1);
        Check(Contains(Piece, "meta"));
        const std::size_t At = Page.find(Piece, From);
        Check(At != Page.npos);
        From = At + Piece.size();
    }
    if (Size <= LiteralLimit)
        Check(Pieces == LiteralExtractMetaTags(Page));
    return 0;
}
