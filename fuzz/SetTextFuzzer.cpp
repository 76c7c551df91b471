// Feeds arbitrary bytes to TStringList::SetText and compares the lines with the same rules
// read another way: the text up to its first NUL, every CR LF and then every lone CR turned
// into a LF, split at the LFs, with the empty piece after a final break dropped. The list is
// filled again with the first half of the text, into the room of the lines it held.
#include "StringList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool Ok)
{
    if (!Ok)
        std::abort();
}

TStringList ExpectedLines(std::string_view Text)
{
    Text = Text.substr(0, Text.find('\0'));
    std::string Unified;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
            continue;
        Unified += Text[I] == '\r' ? '\n' : Text[I];
    }
    TStringList Lines;
    std::size_t From = 0;
    while (From < Unified.size()) {
        const std::size_t Break = std::min(Unified.find('\n', From), Unified.size());
        Lines.Add(Unified.substr(From, Break - From));
        From = Break + 1;
    }
    return Lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char *>(Data), Size);
    TStringList Lines{"left from before"};
    Lines.SetText(Text);
    Check(Lines == ExpectedLines(Text));
    const std::string_view Half = Text.substr(0, Text.size() / 2);
    Lines.SetText(Half);
    Check(Lines == ExpectedLines(Half));
    Check(TStringList(Lines) == Lines);
    return 0;
}
