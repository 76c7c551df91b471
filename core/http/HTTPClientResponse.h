// The GET's response reader: judges the answer as its bytes arrive, without a socket, so the
// transport and HTTPResponseBody feed it alike. Beast's parser does the framing; the status,
// the limits and the cookies are judged here, each as soon as it is known. Every failure is
// the GET's THTTPError; once the whole header is in, it carries the status and the headers
// that explain it.
#pragma once

#include "Cookies.h"
#include "HTTPClient.h"
#include "HTTPClientRequest.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>

#include <cstddef>
#include <string>
#include <string_view>

class TGetResponseReader final : private boost::beast::http::basic_parser<false>
{
public:
    // URL, Cookies, Target and *Header must outlive the reader; Header may be null.
    TGetResponseReader(std::string_view URL, TCookieStore &Cookies, const TGetTarget &Target,
                       THTTPAnswerHeader *Header = nullptr);

    // Room for the next read; Received then says how much of it the read filled.
    boost::asio::mutable_buffer Space();
    void Received(std::size_t Count);
    // The peer closed the connection: fails unless the answer is complete by then.
    void Ended();

    bool Complete() const { return is_done(); }
    std::size_t BytesSoFar() const { return FTotal; }
    std::string TakeBody() { return std::move(FBody); }

private:
    using TError = boost::beast::error_code;
    using TText = boost::beast::string_view;

    [[noreturn]] void Fail(THTTPErrorKind Kind, std::string_view What) const;
    [[noreturn]] void LineTooLong(std::string_view What) const;
    [[noreturn]] void TooLarge() const;
    void CheckHeaderLines(const char *From, const char *To);
    void Parse();
    bool MendStatusLine();
    void Append(TText Piece);

    void on_request_impl(boost::beast::http::verb, TText, TText, int, TError &) override {}
    void on_response_impl(int Code, TText Reason, int, TError &) override;
    void on_field_impl(boost::beast::http::field Name, TText NameText, TText Value,
                       TError &) override;
    void on_header_impl(TError &) override;
    void on_body_init_impl(const boost::optional<std::uint64_t> &Length, TError &) override;
    std::size_t on_body_impl(TText Piece, TError &) override;
    void on_chunk_header_impl(std::uint64_t Size, TText Extensions, TError &) override;
    std::size_t on_chunk_body_impl(std::uint64_t, TText Piece, TError &) override;
    void on_finish_impl(TError &) override {}

    std::string_view FURL;
    TCookieStore &FCookies;
    const TGetTarget &FTarget;
    THTTPAnswerHeader *FHeader;

    // The received bytes that the parser has not taken yet.
    boost::beast::flat_buffer FBuffer;
    std::size_t FWanted = 16 * 1024, FOffered = 0;
    std::size_t FTotal = 0;

    // Where the header's line check stands.
    bool FHeaderEnded = false;
    std::size_t FLineLength = 0, FHeaderBytes = 0;
    char FLastByte = 0;

    THTTPFailure FAnswer; // the status and the headers that explain a failure
    bool FHasLocation = false;
    std::string FBody;
};
