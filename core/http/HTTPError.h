// What a failed fetch of a page reports: a THTTPError whose message says, for people, what
// failed and where, and whose THTTPFailure holds the same facts as data for the program to
// act on (the kind of failure, the answer's status and the headers that explain a refusal).
// Both fetches of the inspector throw it: the plain GET and the HTTPS fetch.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

enum class THTTPErrorKind
{
    BadURL,            // the URL cannot be fetched as written
    UnsupportedScheme, // neither http nor a scheme with a port
    HTTPS,             // https, which the plain GET does not speak
    Resolve,           // the host name was not found
    Connect,           // no connection, or it broke while sending or reading
    TimeOut,           // connecting or a wait for data took too long
    Redirect,          // a 3xx or a Location header that was not followed
    TooManyRedirects,  // a loop, or more redirects than a following fetch allows
    ErrorStatus,       // any other status than 2xx
    CutShort,          // the connection closed before the whole answer arrived
    TooLarge,          // the body is larger than the fetch reads
    Malformed,         // the answer is not HTTP as it may be read
    Certificate,       // the server's certificate or name could not be verified
    Cancelled,         // the caller cancelled the fetch
    Unavailable,       // the library that the fetch runs on could not be loaded
};

struct THTTPFailure
{
    THTTPErrorKind Kind = THTTPErrorKind::Malformed;
    std::string URL;
    int Status = 0;                              // the response's status, 0 when none arrived
    std::string Reason;                          // its reason phrase
    std::string Location;                        // the Location header, where there was one
    std::string Server, RetryAfter, CfMitigated; // those response headers, where present
    std::uint64_t BodyBytes = 0;                 // of the body, as far as it arrived
    std::optional<std::uint64_t> ContentLength;  // the body's length as the answer announced it
    std::string LibraryVersion; // Unavailable: the version of the library found, where one was
};

class THTTPError : public std::runtime_error
{
public:
    THTTPError(THTTPFailure Failure, const std::string &Message);

    const THTTPFailure &Failure() const noexcept { return FFailure; }
    THTTPErrorKind Kind() const noexcept { return FFailure.Kind; }

private:
    THTTPFailure FFailure;
};

// The kind's name as written in the enumeration ("TimeOut"), for logs and test output.
std::string_view KindName(THTTPErrorKind Kind);

// One sentence a user can act on, such as "The server refused this client (403, Cloudflare
// challenge)." FollowsRedirects says whether the fetch that failed follows redirects: the
// plain GET does not, and the sentence of its redirect points to the fetch that does.
// Text from the network appears in printable ASCII only, shortened.
std::string ExplainFailure(const THTTPFailure &Failure, bool FollowsRedirects = false);
