/*
 * Turns a GET URL into a TGetTarget and the request bytes, and throws THTTPError for every URL it
 * will not fetch. ParseGetURL checks the scheme, the authority, the port and the path in that
 * order and stops at the first problem. BuildGetRequest formats the target with an optional cookie
 * line, and HTTPRequest chains the two.
 */
#include "HTTPClientRequest.h"

#include "HTTPClient.h"
#include "Text.h"

#include <algorithm>
#include <iterator>
#include <optional>

// Bytes 0x00 to 0x1F and 0x7F become '?'; every other byte, including those above 0x7F, is copied
// as it is.
void FailGet(THTTPFailure Failure, std::string_view What)
{
    const std::string_view URL = Failure.URL;
    std::string Message = "GET ";
    // A control character would cut the message short (NUL) or break it across lines.
    std::transform(URL.begin(), URL.end(), std::back_inserter(Message),
                   [](char C) { return (C >= 0 && C < 0x20) || C == 0x7F ? '?' : C; });
    Message += ": ";
    Message += What;
    throw THTTPError(std::move(Failure), Message);
}

void FailGet(THTTPErrorKind Kind, std::string_view URL, std::string_view What)
{
    THTTPFailure Failure;
    Failure.Kind = Kind;
    Failure.URL = URL;
    FailGet(std::move(Failure), What);
}

namespace {

bool IsSchemeChar(char C)
{
    return (C >= 'a' && C <= 'z') || IsDigit(C) || C == '+' || C == '-' || C == '.';
}

[[noreturn]] void BadURL(std::string_view URL, std::string_view What)
{
    FailGet(THTTPErrorKind::BadURL, URL, What);
}

} // namespace

TGetTarget ParseGetURL(std::string_view URL)
{
    std::string Text(URL);
    std::replace(Text.begin(), Text.end(), '\\', '/');
    // The fragment is dropped. With no '#', find gives npos, and the min clamps it to the size so
    // that nothing is erased.
    Text.erase(std::min(Text.find('#'), Text.size()));

    const std::size_t SchemeEnd = Text.find("://");
    const std::string Scheme = LowerCase(Text.substr(0, SchemeEnd));
    if (SchemeEnd == std::string::npos || Scheme.empty() ||
        !(Scheme[0] >= 'a' && Scheme[0] <= 'z') ||
        !std::all_of(Scheme.begin(), Scheme.end(), IsSchemeChar))
        BadURL(URL, "the URL has no scheme");
    if (Scheme == "https")
        FailGet(THTTPErrorKind::HTTPS, URL, "https is not supported, only plain http");

    const std::size_t AuthorityStart = SchemeEnd + 3;
    const std::size_t AuthorityEnd =
        std::min(Text.find_first_of("/?", AuthorityStart), Text.size());
    std::string_view Authority(Text.data() + AuthorityStart, AuthorityEnd - AuthorityStart);
    // A user name and password are never sent: the client has no authentication.
    if (const std::size_t At = Authority.rfind('@'); At != std::string_view::npos)
        Authority.remove_prefix(At + 1);

    std::string_view Host = Authority;
    std::optional<std::string_view> PortText;
    // A bracketed IPv6 literal keeps its brackets in Host, and only a ':' may follow the ']':
    // "[::1]:8080" gives host "[::1]" and port text "8080".
    if (Authority.starts_with('[')) {
        const std::size_t Close = Authority.find(']');
        if (Close == std::string_view::npos)
            BadURL(URL, "the host has an unclosed \"[\"");
        Host = Authority.substr(0, Close + 1);
        const std::string_view After = Authority.substr(Close + 1);
        if (!After.empty() && After[0] != ':')
            BadURL(URL, "text after the host's \"]\"");
        if (!After.empty())
            PortText = After.substr(1);
    } else if (const std::size_t Colon = Authority.find(':'); Colon != std::string_view::npos) {
        Host = Authority.substr(0, Colon);
        PortText = Authority.substr(Colon + 1);
    }
    if (Host.empty() || Host == "[]")
        BadURL(URL, "the URL has no host");
    if (std::any_of(Host.begin(), Host.end(), [](char C) { return C <= ' ' || C == 0x7F; }))
        BadURL(URL, "a blank or control character in the host");

    TGetTarget Target;
    Target.Host = Host;
    if (PortText) {
        unsigned long Port = 0;
        // At most five digits keeps stoul far from overflow. The range check then rejects "0" and
        // "65536", while "080" reads as 80.
        const bool Digits = !PortText->empty() && PortText->size() <= 5 &&
                            std::all_of(PortText->begin(), PortText->end(), IsDigit);
        if (Digits)
            Port = std::stoul(std::string(*PortText));
        if (!Digits || Port < 1 || Port > 65535)
            BadURL(URL,
                   "the port \"" + Printable(*PortText) + "\" is not a number from 1 to 65535");
        Target.Port = static_cast<unsigned short>(Port);
    } else if (Scheme != "http") {
        FailGet(THTTPErrorKind::UnsupportedScheme, URL, "the scheme " + Scheme + " needs a port");
    }

    const std::string_view Rest = std::string_view(Text).substr(AuthorityEnd);
    if (Rest.empty() || Rest.starts_with('?'))
        Target.PathAndQuery = '/';
    Target.PathAndQuery += Rest;
    // Sent unescaped, a line break would end the request line early and smuggle in headers.
    if (Target.PathAndQuery.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        BadURL(URL, "a line break or NUL in the path");
    return Target;
}

// The request ends with an empty line. Host omits ":80" for the default port, and the Cookie line
// appears only when the header text is non-empty.
std::string BuildGetRequest(const TGetTarget &Target, std::string_view CookieHeader)
{
    std::string Request = "GET " + Target.PathAndQuery + " HTTP/1.1\r\n";
    Request += "Content-Type: text/html\r\n";
    Request += "Host: " + Target.HostHeader() + "\r\n";
    Request += "Accept: text/html, */*\r\n";
    Request += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    if (!CookieHeader.empty()) {
        Request += "Cookie: ";
        Request += CookieHeader;
        Request += "\r\n";
    }
    Request += "\r\n";
    return Request;
}

std::string HTTPRequest(std::string_view URL, std::string_view CookieHeader)
{
    return BuildGetRequest(ParseGetURL(URL), CookieHeader);
}
