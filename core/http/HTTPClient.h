// The HTTP GET of a list click: one plain HTTP/1.1 GET per call, sent byte for byte as the
// window's fixed client settings describe, answered with the body exactly as it arrived (no
// character-set conversion, no decompression) or an exception. Redirects are not followed;
// every failure is a THTTPError whose what() starts with "GET <url>: " (a control character
// of the URL shown as "?") and says what failed, and whose Failure() holds its kind, the
// answer's status and reason and the headers that explain it, as far as they arrived.
//
// The request: backslashes in the URL become "/"; the scheme is compared without regard to
// case; http goes to port 80 unless the URL names one, https fails, any other scheme fails
// unless the URL names a port and then goes as plain HTTP to it. Nothing from "#" on is sent,
// nor a user name or password before an "@". The path and query go out exactly as written;
// only a CR, LF or NUL in them, which would break the request apart, makes the URL fail.
// Header lines, in this order: Content-Type, Host (with ":port" unless the port is 80),
// Accept, User-Agent, and Cookie when stored cookies match.
//
// The answer: 2xx gives the body (204 none); a Location header, whatever the status, and
// every other status fail. The body is read by Content-Length, chunked coding or until the
// server closes; one cut short fails, and so does one larger than HTTPBodyLimit. Connecting
// may take HTTPConnectTimeout, and every wait for more data HTTPReadTimeout, however long the
// whole answer trickles on. Cookies that answers set are kept for the client's lifetime.
#pragma once

#include "Cookies.h"
#include "HTTPError.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::chrono::milliseconds HTTPConnectTimeout{5000};
inline constexpr std::chrono::milliseconds HTTPReadTimeout{5000};
// Longest line of a response header or of a chunk's size, without its CR LF.
inline constexpr std::size_t HTTPLineLimit = 16384;
// Largest response header as a whole.
inline constexpr std::size_t HTTPHeaderLimit = 256 * 1024;
inline constexpr std::size_t HTTPBodyLimit = 64 * 1024 * 1024;

// What a GET read of its answer's header, as it arrived: the status line's parts and every
// field in order, its name as the server wrote it.
struct THTTPAnswerHeader
{
    int Version = 0; // 10 for HTTP/1.0, 11 for HTTP/1.1
    int Status = 0;  // 0 while no status line has been read
    std::string Reason;
    std::vector<std::pair<std::string, std::string>> Fields;
};

class THTTPClient
{
public:
    // Blocks until the body has arrived. Several calls may run at once on one client, from
    // different threads; they share the cookies. When *Cancel turns true the call ends
    // within about 50 ms by throwing, also during the host-name lookup. *Header, where given,
    // gets the answer's header as far as it was read, also when the call throws.
    std::string Get(std::string_view URL, const std::atomic<bool> *Cancel = nullptr,
                    THTTPAnswerHeader *Header = nullptr);

private:
    TCookieStore FCookies;
};

// The request bytes that Get sends for URL, with CookieHeader as the Cookie line's value
// (no Cookie line when it is empty). Throws THTTPError for a URL that Get would refuse
// before connecting.
std::string HTTPRequest(std::string_view URL, std::string_view CookieHeader = {});

// The outcome of a GET of URL that is answered with Raw, received in pieces of at most
// PieceSize bytes and then the end of the stream: the body, or a THTTPError. This is Get's
// own response handling without the socket; its Set-Cookie fields go into Cookies.
std::string HTTPResponseBody(std::string_view Raw, std::string_view URL, TCookieStore &Cookies,
                             std::size_t PieceSize = std::numeric_limits<std::size_t>::max());
