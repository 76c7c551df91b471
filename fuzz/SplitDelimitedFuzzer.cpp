// Input: one byte for the delimiter, one byte N, N bytes of keyword text, and the rest as the
// scratch text. The split must equal the literal split and survive quoting its items back;
// each keyword's occurrence search, in bytes and in UTF-16 code units, must agree with the
// literal search on small texts and leave exactly the found ranges overwritten on all.
#include "MetaTags.h"
#include "MetaTagsLiteral.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The literal search starts from the front after every overwrite; beyond this it is too slow.
constexpr std::size_t LiteralLimit = 1024;

void Check(bool Ok)
{
    if (!Ok)
        std::abort();
}

// The items written back as quoted phrases, one blank apart, which must split into the same.
std::string Quoted(const TStringList &Items)
{
    std::string Text;
    for (const std::string &Item : Items) {
        Text += " \"";
        for (const char C : Item)
            Text.append(C == '"' ? 2 : 1, C);
        Text += '"';
    }
    return Text;
}

std::u16string Widened(std::string_view Bytes)
{
    std::u16string Wide;
    for (const char C : Bytes)
        Wide += static_cast<char16_t>(static_cast<unsigned char>(C));
    return Wide;
}

void CheckSearch(const std::string &Original, const std::string &Keyword)
{
    std::string Scratch = Original;
    const std::vector<std::size_t> Offsets = OverwriteOccurrences(Scratch, Keyword);

    // Exactly the characters of the found ranges changed, and all to '#'; no occurrence is left.
    std::vector<bool> Covered(Scratch.size(), false);
    for (const std::size_t Offset : Offsets) {
        Check(Offset + Keyword.size() <= Scratch.size());
        std::fill_n(Covered.begin() + static_cast<std::ptrdiff_t>(Offset), Keyword.size(), true);
    }
    for (std::size_t I = 0; I < Scratch.size(); ++I)
        Check(Covered[I] ? Scratch[I] == '#' : Scratch[I] == Original[I]);
    const bool Skipped = Keyword.find_first_not_of('#') == Keyword.npos;
    Check(Skipped ? Offsets.empty() : Scratch.find(Keyword) == Scratch.npos);

    std::u16string Wide = Widened(Original);
    Check(OverwriteOccurrences(Wide, Widened(Keyword)) == Offsets);
    Check(Wide == Widened(Scratch));

    if (Original.size() <= LiteralLimit) {
        std::string Literal = Original;
        Check(LiteralOverwriteOccurrences<char>(Literal, Keyword) == Offsets);
        Check(Literal == Scratch);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (Size < 2)
        return 0;
    const std::string_view Input(reinterpret_cast<const char *>(Data), Size);
    const char Delimiter = Input[0];
    const std::size_t TextSize = std::min<std::size_t>(Data[1], Size - 2);
    const std::string_view Text = Input.substr(2, TextSize);
    const std::string Scratch(Input.substr(2 + TextSize));

    TStringList Items = {"left over"};
    SplitDelimited(Delimiter, Text, Items);
    Check(Items == LiteralSplitDelimited(Delimiter, Text));
    if (Delimiter != '"') {
        TStringList Again;
        SplitDelimited(Delimiter, Quoted(Items), Again);
        Check(Again == Items);
    }

    for (const std::string &Keyword : Items)
        CheckSearch(Scratch, Keyword);
    return 0;
}
