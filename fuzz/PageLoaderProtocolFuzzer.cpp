// The page loader protocol's reader on arbitrary bytes. The first byte sets the largest size of
// the pieces in which the rest arrives, the pieces varying below it, with every whole message
// taken out between them (so that the reader drops taken bytes while others are pending); the
// messages read and the refusal must not depend on it. Every message read encodes back to
// exactly the bytes it was read from, so that no field is read past, skipped or guessed.
#include "PageLoaderProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TReading
{
    std::vector<TPageLoaderMessage> Messages;
    std::optional<std::string> Refusal;
    bool operator==(const TReading &) const = default;
};

void TakeAll(TMessageReader &Reader, TReading &Into)
{
    if (Into.Refusal)
        return;
    try {
        while (std::optional<TPageLoaderMessage> Message = Reader.Next())
            Into.Messages.push_back(std::move(*Message));
    } catch (const TProtocolError &Error) {
        Into.Refusal = Error.what();
    }
}

TReading Read(std::string_view Bytes, std::size_t LargestPiece)
{
    TMessageReader Reader;
    TReading Reading;
    std::uint32_t State = std::uint32_t(LargestPiece) * 2654435761u + 1;
    while (!Bytes.empty() && !Reading.Refusal) {
        State = State * 1103515245u + 12345u;
        const std::size_t Piece = std::min(Bytes.size(), 1 + (State >> 8) % LargestPiece);
        Reader.Append(Bytes.substr(0, Piece));
        Bytes.remove_prefix(Piece);
        TakeAll(Reader, Reading);
    }
    return Reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    if (Size == 0)
        return 0;
    const std::string_view Bytes(reinterpret_cast<const char *>(Data) + 1, Size - 1);
    TReading Whole;
    {
        TMessageReader Reader;
        Reader.Append(Bytes);
        TakeAll(Reader, Whole);
    }
    if (Read(Bytes, std::size_t(Data[0]) + 1) != Whole)
        std::abort();
    std::string Encoded;
    for (const TPageLoaderMessage &Message : Whole.Messages)
        Encoded += EncodeMessage(Message);
    if (Bytes.substr(0, Encoded.size()) != Encoded)
        std::abort();
    return 0;
}
