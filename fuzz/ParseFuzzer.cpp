// Feeds arbitrary bytes to TvxHTMLParser as lines (split at line feeds, so that lines may hold
// carriage returns and NUL bytes) and holds every parse against the parser's literal reading:
// with every event attached, twice so that a title left open carries into the second parse,
// then with no handler, beside a parser that never has one; and the attribute steps on every
// line (see DifferenceFromLiteral).
#include "vxHTMLParserLiteral.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char *>(Data), Size);
    TStringList Lines;
    for (std::size_t From = 0; From <= Text.size();) {
        const std::size_t Break = std::min(Text.find('\n', From), Text.size());
        Lines.Add(Text.substr(From, Break - From));
        From = Break + 1;
    }
    if (!DifferenceFromLiteral(Lines).empty())
        std::abort();
    return 0;
}
