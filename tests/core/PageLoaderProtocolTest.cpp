#include "PageLoaderProtocol.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace std::string_literals;

// Every kind at least once, with the values that a careless encoding gets wrong: empty texts,
// NUL bytes, non-ASCII, negative and large numbers, an empty HTML beside no HTML.
// Ids at both ends of their range.
const std::vector<TPageLoaderMessage> Samples = {
    THello{},
    TNavigate{1, "http://127.0.0.1:8080/search?q=two%20words&hl=en"},
    TNavigate{4294967295, ""},
    TLoadEnd{1, false, "http://example.com/final", 200, "Caf\xC3\xA9 \xE2\x80\x93 Results", ""},
    TLoadEnd{0, true, "http://127.0.0.1:1/", 0, "", "Connection refused"},
    TLoadEnd{2, false, "x", -1, "t", "r"},
    TLoadEnd{3, false, "x", 2147483647, "", ""},
    TRequestBody{5},
    TBody{5, "<body>a\0b</body>"s, ""},
    TBody{6, ""s, ""},
    TBody{7, std::nullopt, "The loaded document has no body"},
    TShowPage{},
    THidePage{},
    TRejectConsent{8},
    TConsentAnswer{8, true},
    TConsentAnswer{9, false},
    TQuit{},
    TRender{10, "https://example.com/", false},
    TRender{11, "http://example.com/m", true},
    TRendered{10, "https://example.com/", 200, "<html><head></head><body></body></html>"s, false,
              TRenderFailure::None, ""},
    TRendered{11, "http://example.com/m", 0, ""s, true, TRenderFailure::None, ""},
    TRendered{12, "file:///etc/passwd", 0, std::nullopt, false, TRenderFailure::RefusedScheme,
              "Only http and https pages are rendered"},
    TRendered{13, "", 0, std::nullopt, false, TRenderFailure::HelperNotRunning, "gone"},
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
    EXPECT_EQ(EncodeMessage(THello{}), "\0\0\0\x02\x02\x00"s);
    EXPECT_EQ(EncodeMessage(TNavigate{7, "ab"}), "\0\0\0\x0C\x02\x01\0\0\0\x07\0\0\0\x02"
                                                 "ab"s);
    EXPECT_EQ(EncodeMessage(TLoadEnd{0x01020304, true, "", -2, "", ""}),
              "\0\0\0\x17\x02\x02\x01\x02\x03\x04\x01\0\0\0\0\xFF\xFF\xFF\xFE\0\0\0\0\0\0\0\0"s);
    EXPECT_EQ(EncodeMessage(TBody{2, std::nullopt, ""}), "\0\0\0\x0B\x02\x04\0\0\0\x02\0\0\0\0\0"s);
    EXPECT_EQ(EncodeMessage(TQuit{}), "\0\0\0\x02\x02\x09"s);
    EXPECT_EQ(EncodeMessage(TRender{3, "u", true}), "\0\0\0\x0C\x02\x0A\0\0\0\x03\0\0\0\x01u\x01"s);
    EXPECT_EQ(EncodeMessage(TRendered{3, "u", 404, "h"s, true, TRenderFailure::TooLarge, "r"}),
              "\0\0\0\x1C\x02\x0B\0\0\0\x03\0\0\0\x01u\0\0\x01\x94\x01\0\0\0\x01h\x01\x05\0\0\0\x01r"s);
}

TEST(PageLoaderProtocol, MalformedMessagesAreRefused)
{
    const std::string Navigate = EncodeMessage(TNavigate{1, "ab"});
    struct
    {
        const char *Case;
        std::string Bytes;
    } Cases[] = {
        {"other version", "\0\0\0\x02\x01\x09"s},
        {"unknown kind", "\0\0\0\x02\x02\x0C"s},
        {"no kind", "\0\0\0\x01\x02"s},
        {"empty", "\0\0\0\0"s},
        {"text past the end", "\0\0\0\x0C\x02\x01\0\0\0\x01\0\0\0\x03"
                              "ab"s},
        {"bytes left over", "\0\0\0\x03\x02\x09x"s},
        {"yes/no of 2", "\0\0\0\x07\x02\x08\0\0\0\x01\x02"s},
        {"field missing", "\0\0\0\x06\x02\x08\0\0\0\x01"s},
        {"id cut short", "\0\0\0\x05\x02\x03\0\0\0"s},
        {"failure past its range",
         "\0\0\0\x1C\x02\x0B\0\0\0\x03\0\0\0\x01u\0\0\x01\x94\x01\0\0\0\x01h\x01\x07\0\0\0\x01r"s},
        {"over the limit", "\x04\0\0\x01"s},
        {"far over the limit", "\xFF\xFF\xFF\xFF"s},
    };
    for (const auto &C : Cases) {
        TMessageReader Reader;
        // A good message first: it is still read, and the bad one after it is refused.
        Reader.Append(Navigate + C.Bytes);
        EXPECT_EQ(Reader.Next(), TPageLoaderMessage(TNavigate{1, "ab"})) << C.Case;
        EXPECT_THROW(Reader.Next(), TProtocolError) << C.Case;
    }
}

TEST(PageLoaderProtocol, LimitIsReachedButNotPassed)
{
    // The length alone of a message at the limit only asks for more bytes.
    TMessageReader Announced;
    Announced.Append("\x04\0\0\0"s);
    EXPECT_EQ(Announced.Next(), std::nullopt);

    // A Body's overhead: version, kind, the id, the maybe, the HTML's length, the problem's
    // length.
    const std::size_t Overhead = 2 + 4 + 1 + 4 + 4;
    const std::string Largest(MaxMessageBytes - Overhead, 'x');
    TMessageReader Reader;
    Reader.Append(EncodeMessage(TBody{1, Largest, ""}));
    const std::optional<TPageLoaderMessage> Read = Reader.Next();
    ASSERT_TRUE(Read);
    EXPECT_EQ(std::get<TBody>(*Read).HTML->size(), Largest.size());

    EXPECT_THROW(EncodeMessage(TBody{1, Largest + 'x', ""}), TProtocolError);
}

// The helper's Hello of another build: refused with both versions, whatever it holds.
TEST(PageLoaderProtocol, AnotherVersionIsNamed)
{
    TMessageReader Reader;
    Reader.Append("\0\0\0\x02\x03\x00"s);
    try {
        Reader.Next();
        FAIL() << "read";
    } catch (const TProtocolVersionError &Error) {
        EXPECT_EQ(Error.Spoken, 3);
        EXPECT_EQ(Error.Expected, 2);
    }
}

} // namespace
