/*
 * Frames page loader messages for a byte stream. EncodeMessage writes a four-byte big-endian
 * length, the protocol version, the variant's index as the kind, then each field through the Put
 * overloads in the order that the alternative's Fields gives. TMessageReader gathers incoming
 * bytes with Append, and Next cuts off one whole frame at a time, checks its length, version and
 * kind, and decodes it through a table holding one reader per variant alternative. Encoder and
 * reader walk the same Fields order, so a field added to a message changes both sides together.
 */
#include "PageLoaderProtocol.h"

#include <array>
#include <utility>

namespace {

constexpr std::size_t LengthBytes = 4;

// Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04, which TakeUnsigned and
// Next rebuild by shifting eight bits left for each byte.
void PutUnsigned(std::string &Out, std::uint32_t Value)
{
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Out += char((Value >> Shift) & 0xFF);
}

void Put(std::string &Out, bool Value)
{
    Out += char(Value ? 1 : 0);
}

// A negative int travels as its 32 bits, and Get(int &) converts the unsigned value back to int.
void Put(std::string &Out, int Value)
{
    PutUnsigned(Out, std::uint32_t(Value));
}

void Put(std::string &Out, TRequestId Value)
{
    PutUnsigned(Out, Value);
}

// One byte; the reader refuses any value at or past TRenderFailure::Count.
void Put(std::string &Out, TRenderFailure Value)
{
    Out += char(Value);
}

// A text is its length in four bytes followed by its bytes; a text over MaxMessageBytes is refused
// before anything is written.
void Put(std::string &Out, const std::string &Value)
{
    if (Value.size() > MaxMessageBytes)
        throw TProtocolError("A text of " + std::to_string(Value.size()) +
                             " bytes exceeds the page loader's message limit");
    PutUnsigned(Out, std::uint32_t(Value.size()));
    Out += Value;
}

// A presence byte comes first and the text only when present, so an absent text and an empty one
// differ on the wire.
void Put(std::string &Out, const std::optional<std::string> &Value)
{
    Put(Out, Value.has_value());
    if (Value)
        Put(Out, *Value);
}

// Reads the fields of one message whose bytes are exactly Bytes.
class TFieldReader
{
public:
    explicit TFieldReader(std::string_view Bytes) : FBytes(Bytes) {}

    void Get(bool &Value)
    {
        const std::uint8_t Byte = std::uint8_t(Take(1)[0]);
        if (Byte > 1)
            throw TProtocolError("A yes/no field of the page loader holds " + std::to_string(Byte));
        Value = Byte == 1;
    }

    void Get(int &Value) { Value = int(TakeUnsigned()); }

    void Get(TRequestId &Value) { Value = TakeUnsigned(); }

    void Get(TRenderFailure &Value)
    {
        const std::uint8_t Byte = std::uint8_t(Take(1)[0]);
        if (Byte >= std::uint8_t(TRenderFailure::Count))
            throw TProtocolError("A render's failure of the page loader holds " +
                                 std::to_string(Byte));
        Value = TRenderFailure(Byte);
    }

    // The length comes from the message itself, and Take refuses one that runs past the frame, so
    // a false length cannot read beyond it.
    void Get(std::string &Value)
    {
        const std::uint32_t Length = TakeUnsigned();
        Value = std::string(Take(Length));
    }

    // When absent, Value keeps what it held; ReadFields starts from a default-constructed message.
    void Get(std::optional<std::string> &Value)
    {
        bool Present = false;
        Get(Present);
        if (!Present)
            return;
        std::string Text;
        Get(Text);
        Value = std::move(Text);
    }

    // Leftover bytes mean sender and reader disagree on a message's fields, so they are refused
    // rather than ignored.
    void ExpectEnd() const
    {
        if (!FBytes.empty())
            throw TProtocolError("A page loader message has " + std::to_string(FBytes.size()) +
                                 " bytes beyond its fields");
    }

private:
    std::string_view Take(std::size_t Count)
    {
        if (Count > FBytes.size())
            throw TProtocolError("A page loader message ends inside a field");
        const std::string_view Taken = FBytes.substr(0, Count);
        FBytes.remove_prefix(Count);
        return Taken;
    }

    std::uint32_t TakeUnsigned()
    {
        std::uint32_t Value = 0;
        for (const char Byte : Take(LengthBytes))
            Value = Value << 8 | std::uint8_t(Byte);
        return Value;
    }

    std::string_view FBytes;
};

// Fields(Message) yields the members as a tuple, and the comma fold reads them left to right, the
// order in which EncodeMessage wrote them.
template <std::size_t Kind> TPageLoaderMessage ReadFields(std::string_view Bytes)
{
    std::variant_alternative_t<Kind, TPageLoaderMessage> Message;
    TFieldReader Reader(Bytes);
    std::apply([&Reader](auto &...Field) { (Reader.Get(Field), ...); },
               decltype(Message)::Fields(Message));
    Reader.ExpectEnd();
    return Message;
}

// One reader per kind, derived from the variant so that a new message cannot be missed.
template <std::size_t... Kind> constexpr auto MakeFieldReaders(std::index_sequence<Kind...>)
{
    return std::array<TPageLoaderMessage (*)(std::string_view), sizeof...(Kind)>{
        &ReadFields<Kind>...};
}

constexpr auto FieldReaders =
    MakeFieldReaders(std::make_index_sequence<std::variant_size_v<TPageLoaderMessage>>());

} // namespace

TProtocolVersionError::TProtocolVersionError(std::uint8_t TheirVersion, std::uint8_t OurVersion)
    : TProtocolError("A page loader message of version " + std::to_string(TheirVersion) +
                     " where " + std::to_string(OurVersion) + " is spoken"),
      Spoken(TheirVersion), Expected(OurVersion)
{
}

std::string EncodeMessage(const TPageLoaderMessage &Message)
{
    // The length is known only once the fields are written, so its four bytes are reserved now and
    // filled in at the end.
    std::string Out(LengthBytes, '\0');
    Out += char(PageLoaderProtocolVersion);
    Out += char(Message.index());
    std::visit(
        [&Out](const auto &Alternative) {
            std::apply([&Out](const auto &...Field) { (Put(Out, Field), ...); },
                       Alternative.Fields(Alternative));
        },
        Message);
    // The length counts the version, the kind and the fields, but not its own four bytes: a
    // message with one bool field gives 3.
    const std::size_t Length = Out.size() - LengthBytes;
    if (Length > MaxMessageBytes)
        throw TProtocolError("A page loader message of " + std::to_string(Length) +
                             " bytes exceeds the limit of " + std::to_string(MaxMessageBytes));
    std::string Prefix;
    PutUnsigned(Prefix, std::uint32_t(Length));
    Out.replace(0, LengthBytes, Prefix);
    return Out;
}

void TMessageReader::Append(std::string_view Bytes)
{
    // Taken bytes are dropped once they are the larger part, so that a stream of many small
    // messages does not move its tail again for each one.
    if (FStart > 0 && FStart >= FBuffer.size() / 2) {
        // Only the consumed prefix goes, so a frame split across several Append calls keeps its
        // start; with FStart at 600 of 1000 bytes, the 600 are erased.
        FBuffer.erase(0, FStart);
        FStart = 0;
    }
    FBuffer.append(Bytes);
}

// Returns nullopt until a whole frame is buffered. FStart moves only after the frame decodes, so a
// throw leaves it on the faulty frame.
std::optional<TPageLoaderMessage> TMessageReader::Next()
{
    const std::string_view Pending = std::string_view(FBuffer).substr(FStart);
    if (Pending.size() < LengthBytes)
        return std::nullopt;
    std::uint32_t Length = 0;
    for (std::size_t I = 0; I < LengthBytes; ++I)
        Length = Length << 8 | std::uint8_t(Pending[I]);
    if (Length > MaxMessageBytes)
        throw TProtocolError("A page loader message announces " + std::to_string(Length) +
                             " bytes, over the limit of " + std::to_string(MaxMessageBytes));
    // Every frame holds at least its version and kind bytes.
    if (Length < 2)
        throw TProtocolError("A page loader message of " + std::to_string(Length) +
                             " bytes has no version and kind");
    if (Pending.size() - LengthBytes < Length)
        return std::nullopt;
    const std::string_view Message = Pending.substr(LengthBytes, Length);
    const std::uint8_t Version = std::uint8_t(Message[0]);
    const std::uint8_t Kind = std::uint8_t(Message[1]);
    if (Version != PageLoaderProtocolVersion)
        throw TProtocolVersionError(Version, PageLoaderProtocolVersion);
    if (Kind >= FieldReaders.size())
        throw TProtocolError("A page loader message of unknown kind " + std::to_string(Kind));
    // The kind indexes FieldReaders only after the bounds check above, and the reader gets the
    // bytes after the version and kind.
    TPageLoaderMessage Result = FieldReaders[Kind](Message.substr(2));
    FStart += LengthBytes + Length;
    return Result;
}
