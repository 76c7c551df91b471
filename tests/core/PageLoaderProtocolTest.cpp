#include "PageLoaderProtocol.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace std::string_literals;

// Every kind at least once, with the values that a careless encoding gets wrong: empty texts,
// NUL bytes, non-ASCII, negative and large numbers, an empty HTML beside no HTML.
const std::vector<TPageLoaderMessage> Samples = {
    THello{},
    TNavigate{"http://127.0.0.1:8080/search?q=two%20words&hl=en"},
    TNavigate{""},
    TLoadEnd{false, "http://example.com/final", 200, "Caf\xC3\xA9 \xE2\x80\x93 Results", ""},
    TLoadEnd{true, "http://127.0.0.1:1/", 0, "", "Connection refused"},
    TLoadEnd{false, "x", -1, "t", "r"},
    TLoadEnd{false, "x", 2147483647, "", ""},
    TRequestBody{},
    TBody{"<body>a\0b</body>"s, ""},
    TBody{""s, ""},
    TBody{std::nullopt, "The loaded document has no body"},
    TShowPage{},
    THidePage{},
    TRejectConsent{},
    TConsentAnswer{true},
    TConsentAnswer{false},
    TQuit{},
};

std::string Stream(const std::vector<TPageLoaderMessage> &Messages)
{
    std::string Bytes;
    for (const TPageLoaderMessage &Message : Messages)
        Bytes += EncodeMessage(Message);
    return Bytes;
}

std::vector<TPageLoaderMessage> ReadAll(TMessageReader &Reader)
{
    std::vector<TPageLoaderMessage> Read;
    while (std::optional<TPageLoaderMessage> Message = Reader.Next())
        Read.push_back(std::move(*Message));
    return Read;
}

TEST(PageLoaderProtocol, SamplesCoverEveryKind)
{
    std::set<std::size_t> Kinds;
    for (const TPageLoaderMessage &Message : Samples)
        Kinds.insert(Message.index());
    EXPECT_EQ(Kinds.size(), std::variant_size_v<TPageLoaderMessage>);
}

// The messages of Bytes, handed to one reader in pieces of PieceSize and read after each.
std::vector<TPageLoaderMessage> ReadInPieces(std::string_view Bytes, std::size_t PieceSize)
{
    TMessageReader Reader;
    std::vector<TPageLoaderMessage> Read;
    for (std::size_t At = 0; At < Bytes.size(); At += PieceSize) {
        Reader.Append(Bytes.substr(At, PieceSize));
        const std::vector<TPageLoaderMessage> Now = ReadAll(Reader);
        Read.insert(Read.end(), Now.begin(), Now.end());
    }
    return Read;
}

TEST(PageLoaderProtocol, MessagesRoundTripWholeAndByteByByte)
{
    const std::string Bytes = Stream(Samples);
    TMessageReader Whole;
    Whole.Append(Bytes);
    EXPECT_EQ(ReadAll(Whole), Samples);
    EXPECT_EQ(ReadInPieces(Bytes, 1), Samples);
}

// Pieces that end inside a message leave its first bytes pending when the next piece comes,
// and the reader drops the bytes it has taken before it appends: the pending ones stay.
TEST(PageLoaderProtocol, MessagesRoundTripInPiecesThatLeaveBytesPending)
{
    const std::string Bytes = Stream(Samples);
    for (const std::size_t PieceSize : {2, 3, 5, 7, 13, 64})
        EXPECT_EQ(ReadInPieces(Bytes, PieceSize), Samples) << "pieces of " << PieceSize;
}

TEST(PageLoaderProtocol, WireLayout)
{
    EXPECT_EQ(EncodeMessage(TNavigate{"ab"}), "\0\0\0\x08\x01\x01\0\0\0\x02"
                                              "ab"s);
    EXPECT_EQ(EncodeMessage(TLoadEnd{true, "", -2, "", ""}),
              "\0\0\0\x13\x01\x02\x01\0\0\0\0\xFF\xFF\xFF\xFE\0\0\0\0\0\0\0\0"s);
    EXPECT_EQ(EncodeMessage(TBody{std::nullopt, ""}), "\0\0\0\x07\x01\x04\0\0\0\0\0"s);
    EXPECT_EQ(EncodeMessage(TQuit{}), "\0\0\0\x02\x01\x09"s);
}

TEST(PageLoaderProtocol, MalformedMessagesAreRefused)
{
    const std::string Navigate = EncodeMessage(TNavigate{"ab"});
    struct
    {
        const char *Case;
        std::string Bytes;
    } Cases[] = {
        {"other version", "\0\0\0\x02\x02\x09"s},
        {"unknown kind", "\0\0\0\x02\x01\x0A"s},
        {"no kind", "\0\0\0\x01\x01"s},
        {"empty", "\0\0\0\0"s},
        {"text past the end", "\0\0\0\x08\x01\x01\0\0\0\x03"
                              "ab"s},
        {"bytes left over", "\0\0\0\x03\x01\x09x"s},
        {"yes/no of 2", "\0\0\0\x03\x01\x08\x02"s},
        {"field missing", "\0\0\0\x02\x01\x08"s},
        {"over the limit", "\x04\0\0\x01"s},
        {"far over the limit", "\xFF\xFF\xFF\xFF"s},
    };
    for (const auto &C : Cases) {
        TMessageReader Reader;
        // A good message first: it is still read, and the bad one after it is refused.
        Reader.Append(Navigate + C.Bytes);
        EXPECT_EQ(Reader.Next(), TPageLoaderMessage(TNavigate{"ab"})) << C.Case;
        EXPECT_THROW(Reader.Next(), TProtocolError) << C.Case;
    }
}

TEST(PageLoaderProtocol, LimitIsReachedButNotPassed)
{
    // The length alone of a message at the limit only asks for more bytes.
    TMessageReader Announced;
    Announced.Append("\x04\0\0\0"s);
    EXPECT_EQ(Announced.Next(), std::nullopt);

    // A Body's overhead: version, kind, the maybe, the HTML's length, the problem's length.
    const std::size_t Overhead = 2 + 1 + 4 + 4;
    const std::string Largest(MaxMessageBytes - Overhead, 'x');
    TMessageReader Reader;
    Reader.Append(EncodeMessage(TBody{Largest, ""}));
    const std::optional<TPageLoaderMessage> Read = Reader.Next();
    ASSERT_TRUE(Read);
    EXPECT_EQ(std::get<TBody>(*Read).HTML->size(), Largest.size());

    EXPECT_THROW(EncodeMessage(TBody{Largest + 'x', ""}), TProtocolError);
}

} // namespace
