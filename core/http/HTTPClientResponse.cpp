#include "HTTPClientResponse.h"

#include "HTTPClient.h"
#include "Text.h"

#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <cstring>

namespace http = boost::beast::http;

namespace {

// The most asked of one read: large reads keep the system calls few on a fast link.
constexpr std::size_t ReadSize = 256 * 1024;

std::string_view View(boost::beast::string_view S)
{
    return {S.data(), S.size()};
}

} // namespace

TGetResponseReader::TGetResponseReader(std::string_view URL, TCookieStore &Cookies,
                                       const TGetTarget &Target, THTTPAnswerHeader *Header)
    : FURL(URL), FCookies(Cookies), FTarget(Target), FHeader(Header)
{
    eager(true);
    header_limit(static_cast<std::uint32_t>(HTTPHeaderLimit));
    // Enforced by the callbacks instead, after the status is judged.
    body_limit(std::numeric_limits<std::uint64_t>::max());
}

// It starts small and doubles up to ReadSize while reads fill it, so a small answer stays
// cheap and a large one arrives in large reads. The buffer keeps room for twice that, so the
// few bytes that the parser leaves (part of a chunk line) only move to its front instead of
// moving into a new allocation on every read.
boost::asio::mutable_buffer TGetResponseReader::Space()
{
    if (FBuffer.capacity() < FBuffer.size() + FWanted)
        FBuffer.reserve(std::max(2 * FWanted, FBuffer.size() + FWanted));
    FOffered = FWanted;
    return FBuffer.prepare(FWanted);
}

void TGetResponseReader::Received(std::size_t Count)
{
    if (Count == FOffered)
        FWanted = std::min(2 * FWanted, ReadSize);
    FBuffer.commit(Count);
    FTotal += Count;
    if (!FHeaderEnded) {
        const char *const Data = static_cast<const char *>(FBuffer.data().data());
        CheckHeaderLines(Data + FBuffer.size() - Count, Data + FBuffer.size());
    }
    Parse();
}

void TGetResponseReader::Ended()
{
    if (is_done())
        return;
    if (FTotal == 0)
        Fail(THTTPErrorKind::CutShort, "the server closed the connection without answering");
    if (!is_header_done())
        Fail(THTTPErrorKind::CutShort, "the connection closed inside the response header, after " +
                                           std::to_string(FTotal) + " bytes");
    TError Ec;
    put_eof(Ec);
    if (!Ec)
        return;
    if (chunked())
        Fail(THTTPErrorKind::CutShort, "the chunked body was cut short after " +
                                           std::to_string(FBody.size()) +
                                           " bytes, before its last chunk");
    Fail(THTTPErrorKind::CutShort,
         "the body was cut short: " + std::to_string(FBody.size()) + " of " +
             std::to_string(FBody.size() + content_length_remaining().value_or(0)) +
             " bytes arrived");
}

void TGetResponseReader::Fail(THTTPErrorKind Kind, std::string_view What) const
{
    // Beast may read the status line and the first fields of a header that has not all
    // arrived, and reads them again once it has; what it saw before would depend on how the
    // bytes were split into reads.
    THTTPFailure Failure = is_header_done() ? FAnswer : THTTPFailure();
    Failure.Kind = Kind;
    Failure.URL = FURL;
    Failure.BodyBytes = FBody.size();
    FailGet(std::move(Failure), What);
}

void TGetResponseReader::LineTooLong(std::string_view What) const
{
    Fail(THTTPErrorKind::Malformed,
         std::string(What) + " is longer than " + std::to_string(HTTPLineLimit) + " bytes");
}

void TGetResponseReader::TooLarge() const
{
    Fail(THTTPErrorKind::TooLarge,
         "the body is larger than " + std::to_string(HTTPBodyLimit) + " bytes");
}

// Every line of the header must fit the line limit, and the header the header limit.
void TGetResponseReader::CheckHeaderLines(const char *From, const char *To)
{
    while (!FHeaderEnded && From < To) {
        const auto *NewLine = static_cast<const char *>(std::memchr(From, '\n', To - From));
        const char *LineEnd = NewLine ? NewLine : To;
        if (LineEnd > From) {
            FLineLength += LineEnd - From;
            FLastByte = LineEnd[-1];
        }
        if (!NewLine)
            break;
        const std::size_t Length = FLineLength - (FLastByte == '\r' ? 1 : 0);
        if (Length > HTTPLineLimit)
            LineTooLong("a response line");
        FHeaderEnded = Length == 0;
        FHeaderBytes += FLineLength + 1;
        FLineLength = 0;
        FLastByte = 0;
        From = NewLine + 1;
    }
    if (!FHeaderEnded && FLineLength > HTTPLineLimit + 1)
        LineTooLong("a response line");
    if (FHeaderBytes + FLineLength > HTTPHeaderLimit)
        Fail(THTTPErrorKind::Malformed,
             "the response header is longer than " + std::to_string(HTTPHeaderLimit) + " bytes");
}

void TGetResponseReader::Parse()
{
    while (FBuffer.size() > 0 && !is_done()) {
        TError Ec;
        const std::size_t Used = put(FBuffer.data(), Ec);
        FBuffer.consume(Used);
        if (Ec == http::error::need_more)
            break;
        if (Ec == http::error::bad_status && MendStatusLine())
            continue;
        if (Ec == http::error::bad_status)
            Fail(THTTPErrorKind::Malformed, "the status line has no status number");
        if (Ec == http::error::bad_version)
            Fail(THTTPErrorKind::Malformed,
                 "the answer does not begin with an HTTP/1.0 or HTTP/1.1 status line");
        if (Ec)
            Fail(THTTPErrorKind::Malformed,
                 "malformed response after " + std::to_string(FTotal) + " bytes: " + Ec.message());
        if (Used == 0)
            break;
    }
    // Only a chunk-size line or the trailer can hold the parser back once the header is in.
    if (!is_done() && is_header_done() && FBuffer.size() > HTTPLineLimit + 4)
        LineTooLong("a chunk line or the trailer");
}

// A status line that ends right after its number ("HTTP/1.1 200") still has a number, but
// Beast wants the blank before the empty reason: the blank is put in. Beast takes no byte of
// the header before all of it is in, so that line starts the buffer. False when the line is
// of another form.
bool TGetResponseReader::MendStatusLine()
{
    constexpr std::size_t Length = std::string_view("HTTP/1.1 200").size();
    const std::size_t Size = FBuffer.size();
    const char *Line = static_cast<const char *>(FBuffer.data().data());
    if (Size <= Length || std::string_view(Line, 7) != "HTTP/1." || !IsDigit(Line[7]) ||
        Line[8] != ' ' || !IsDigit(Line[9]) || !IsDigit(Line[10]) || !IsDigit(Line[11]) ||
        (Line[Length] != '\r' && Line[Length] != '\n'))
        return false;
    FBuffer.prepare(1); // may move the bytes
    FBuffer.commit(1);
    char *const Mended = static_cast<char *>(FBuffer.data().data());
    std::memmove(Mended + Length + 1, Mended + Length, Size - Length);
    Mended[Length] = ' ';
    return true;
}

void TGetResponseReader::Append(TText Piece)
{
    if (Piece.size() > HTTPBodyLimit - FBody.size())
        TooLarge();
    const std::size_t Needed = FBody.size() + Piece.size();
    if (Needed > FBody.capacity())
        FBody.reserve(std::min(HTTPBodyLimit, std::max(Needed, 2 * FBody.capacity())));
    FBody.append(Piece.data(), Piece.size());
}

void TGetResponseReader::on_response_impl(int Code, TText Reason, int Version, TError &)
{
    FAnswer.Status = Code;
    FAnswer.Reason = View(Reason);
    if (FHeader) {
        FHeader->Version = Version;
        FHeader->Status = Code;
        FHeader->Reason = FAnswer.Reason;
    }
}

void TGetResponseReader::on_field_impl(http::field Name, TText NameText, TText Value, TError &)
{
    if (FHeader)
        FHeader->Fields.emplace_back(View(NameText), View(Value));
    // Cookies count whatever the outcome, as a browser keeps those of a redirect.
    if (Name == http::field::set_cookie) {
        FCookies.Store(View(Value), FTarget.Host, FTarget.Path(), CookieNow());
    } else if (Name == http::field::location && !FHasLocation) {
        FHasLocation = true;
        FAnswer.Location = View(Value);
    } else if (Name == http::field::server) {
        FAnswer.Server = View(Value);
    } else if (Name == http::field::retry_after) {
        FAnswer.RetryAfter = View(Value);
    } else if (Name == http::field::unknown && EqualsIgnoringCase(View(NameText), "cf-mitigated")) {
        FAnswer.CfMitigated = View(Value);
    }
}

void TGetResponseReader::on_header_impl(TError &)
{
    if (const auto Length = content_length())
        FAnswer.ContentLength = *Length;
    const int Status = FAnswer.Status;
    const std::string StatusText =
        "status " + std::to_string(Status) + " " + Printable(FAnswer.Reason);
    if (FHasLocation)
        Fail(THTTPErrorKind::Redirect, StatusText + " with Location \"" +
                                           Printable(FAnswer.Location) +
                                           "\": redirects are not followed");
    if (Status / 100 == 3 && Status != 304)
        Fail(THTTPErrorKind::Redirect, StatusText + ": redirects are not followed");
    if (Status / 100 != 2)
        Fail(THTTPErrorKind::ErrorStatus, StatusText);
}

void TGetResponseReader::on_body_init_impl(const boost::optional<std::uint64_t> &Length, TError &)
{
    if (Length && *Length > HTTPBodyLimit)
        TooLarge();
    if (Length)
        FBody.reserve(static_cast<std::size_t>(*Length));
}

std::size_t TGetResponseReader::on_body_impl(TText Piece, TError &)
{
    Append(Piece);
    return Piece.size();
}

void TGetResponseReader::on_chunk_header_impl(std::uint64_t Size, TText Extensions, TError &)
{
    if (Extensions.size() > HTTPLineLimit)
        LineTooLong("a chunk line");
    if (Size > HTTPBodyLimit - FBody.size())
        TooLarge();
}

std::size_t TGetResponseReader::on_chunk_body_impl(std::uint64_t, TText Piece, TError &)
{
    Append(Piece);
    return Piece.size();
}

std::string HTTPResponseBody(std::string_view Raw, std::string_view URL, TCookieStore &Cookies,
                             std::size_t PieceSize)
{
    const TGetTarget Target = ParseGetURL(URL);
    TGetResponseReader Reader(URL, Cookies, Target);
    PieceSize = std::max<std::size_t>(PieceSize, 1);
    while (!Raw.empty() && !Reader.Complete()) {
        const boost::asio::mutable_buffer Space = Reader.Space();
        const std::size_t Count = std::min({Raw.size(), PieceSize, Space.size()});
        std::memcpy(Space.data(), Raw.data(), Count);
        Raw.remove_prefix(Count);
        Reader.Received(Count);
    }
    Reader.Ended();
    return Reader.TakeBody();
}
