/*
 * Checks the sentences that ExplainFailure builds from a THTTPFailure and from whether the fetch
 * follows redirects. A table fills one failure per row and compares the whole sentence. The rows
 * cover one kind read with and without redirect following, how the Server and CfMitigated values
 * change a refusal, how a Retry-After value is quoted, and how control bytes and long reasons are
 * shown. A second test checks the sentence that names a library version.
 */
#include "HTTPError.h"

#include <gtest/gtest.h>

namespace {

// Each row fixes the whole sentence, so any change of wording in ExplainFailure must be made here
// too. The rows also show that statuses 304 and 100 get their own wording, and that a status
// outside the known ranges, such as 600, falls to the general "answered ... instead of the page"
// form.
TEST(HTTPError, ExplainFailureSaysWhatAUserCanDo)
{
    using enum THTTPErrorKind;
    // Long is 300 bytes, so the 600 row can expect the reason cut to its first 200 bytes and
    // followed by "...".
    const std::string Long(300, 'x');
    // Each row's fields are copied into a THTTPFailure in the loop below. An empty string in a
    // header field leaves that header out of the sentence, as the two 429 rows show.
    const struct
    {
        // Kind picks the family of the sentence, and Status picks within it: under ErrorStatus,
        // 401 and 407 ask for a login, 404 and 410 say there is no page, and 500 and 503 say to
        // try later.
        THTTPErrorKind Kind;
        // Rows use 0 where no response arrived, as for BadURL, Resolve, Connect and TimeOut.
        int Status;
        std::string Reason, Location, Server, RetryAfter, CfMitigated;
        // With FollowsRedirects true, a redirect, scheme or certificate row explains why following
        // failed instead of pointing to the right-click command that follows redirects.
        bool FollowsRedirects;
        std::string Sentence;
    } Cases[] = {
        {Redirect, 301, "Moved Permanently", "https://example.com/", "", "", "", false,
         "The server moved this page to https://example.com/; this fetch does not follow "
         "redirects. Right-click: Get meta tags, following redirects (HTTPS where the site uses "
         "it)."},
        {Redirect, 302, "Found", "", "", "", "", false,
         "The server moved this page elsewhere (302 Found); this fetch does not follow "
         "redirects. Right-click: Get meta tags, following redirects (HTTPS where the site uses "
         "it)."},
        {Redirect, 200, "OK", "/new\r\nX: 1", "", "", "", false,
         "The server moved this page to /new??X: 1; this fetch does not follow redirects. "
         "Right-click: Get meta tags, following redirects (HTTPS where the site uses it)."},
        {Redirect, 301, "", "ftp://example.com/", "", "", "", true,
         "The server redirected this page to ftp://example.com/, which could not be followed."},
        {Redirect, 301, "Moved Permanently", "", "", "", "", true,
         "The server sent a redirect (301 Moved Permanently) without saying where to."},
        {TooManyRedirects, 302, "Found", "http://a/", "", "", "", true,
         "The server's redirects go round in a loop or go on too long."},
        {ErrorStatus, 403, "Forbidden", "", "cloudflare", "", "challenge", false,
         "The server refused this client (403, Cloudflare challenge)."},
        {ErrorStatus, 503, "Service Unavailable", "", "", "", "challenge", true,
         "The server refused this client (503, Cloudflare challenge)."},
        {ErrorStatus, 403, "Forbidden", "", "Cloudflare", "", "", false,
         "The server refused this client (403, Cloudflare)."},
        {ErrorStatus, 403, "Forbidden", "", "nginx", "", "", false,
         "The server refused this client (403 Forbidden)."},
        {ErrorStatus, 401, "Unauthorized", "", "", "", "", false,
         "The server asks for a login (401 Unauthorized), which this fetch does not send."},
        {ErrorStatus, 407, "", "", "", "", "", false,
         "The server asks for a login (407), which this fetch does not send."},
        {ErrorStatus, 404, "Not Found", "", "", "", "", false,
         "The server has no page at this address (404 Not Found)."},
        {ErrorStatus, 410, "Gone", "", "", "", "", false,
         "The server has no page at this address (410 Gone)."},
        {ErrorStatus, 429, "Too Many Requests", "", "", "120", "", false,
         "The server asks this client to slow down (429 Too Many Requests); retry after 120 "
         "seconds."},
        {ErrorStatus, 429, "Too Many Requests", "", "", "", "", false,
         "The server asks this client to slow down (429 Too Many Requests)."},
        {ErrorStatus, 503, "Service Unavailable", "", "", "Wed, 21 Oct 2015 07:28:00 GMT", "",
         false,
         "The server could not give the page (503 Service Unavailable); retry after Wed, 21 Oct "
         "2015 07:28:00 GMT."},
        {ErrorStatus, 500, "Internal Server Error", "", "", "", "", false,
         "The server could not give the page (500 Internal Server Error); try again later."},
        {ErrorStatus, 304, "Not Modified", "", "", "", "", false,
         "The server answered 304 Not Modified, which carries no page."},
        {ErrorStatus, 100, "Continue", "", "", "", "", false,
         "The server answered 100 Continue instead of the page."},
        {ErrorStatus, 600, Long, "", "", "", "", false,
         "The server answered 600 " + Long.substr(0, 200) + "... instead of the page."},
        {BadURL, 0, "", "", "", "", "", false,
         "This address cannot be fetched as written; check the URL."},
        {UnsupportedScheme, 0, "", "", "", "", "", false,
         "This fetch reads only http addresses, or another scheme with a port number."},
        {UnsupportedScheme, 0, "", "", "", "", "", true,
         "This fetch reads only http and https addresses."},
        {HTTPS, 0, "", "", "", "", "", false,
         "This page is on https, which this fetch does not speak. Right-click: Get meta tags, "
         "following redirects (HTTPS where the site uses it)."},
        {Resolve, 0, "", "", "", "", "", false,
         "The server's name was not found; check the address and the network."},
        {Connect, 0, "", "", "", "", "", false,
         "The server could not be reached; it may be down, or the network may be off."},
        {TimeOut, 0, "", "", "", "", "", false,
         "The server took too long to answer; try again later."},
        {CutShort, 200, "OK", "", "", "", "", false,
         "The connection closed before the whole page arrived; try again."},
        {TooLarge, 200, "OK", "", "", "", "", false, "The page is larger than this fetch reads."},
        {Malformed, 0, "", "", "", "", "", false,
         "The server's answer is not HTTP that this fetch can read."},
        {Certificate, 0, "", "", "", "", "", true,
         "The server's certificate could not be verified, so the connection was not trusted."},
        {Cancelled, 0, "", "", "", "", "", false, "The fetch was cancelled."},
        {Unavailable, 0, "", "", "", "", "", true,
         "This fetch needs libcurl (the Debian package libcurl4), which could not be loaded."},
    };
    // Each case sets only the fields that the row names, on a fresh THTTPFailure.
    for (const auto &C : Cases) {
        THTTPFailure Failure;
        Failure.Kind = C.Kind;
        // URL is the same for every row, because no expected sentence quotes it.
        Failure.URL = "http://example.com/page";
        Failure.Status = C.Status;
        Failure.Reason = C.Reason;
        Failure.Location = C.Location;
        Failure.Server = C.Server;
        Failure.RetryAfter = C.RetryAfter;
        Failure.CfMitigated = C.CfMitigated;
        // The rows have no names, so the kind and status printed on failure identify the row that
        // differs.
        EXPECT_EQ(ExplainFailure(Failure, C.FollowsRedirects), C.Sentence)
            << KindName(C.Kind) << " " << C.Status;
    }
}

// Once LibraryVersion is set, the Unavailable sentence names the lowest usable version and the
// version found, instead of saying that libcurl could not be loaded.
TEST(HTTPError, AnUnusableLibraryIsNamedWithTheVersionFound)
{
    THTTPFailure Failure;
    Failure.Kind = THTTPErrorKind::Unavailable;
    // FollowsRedirects is passed as true below, as in the Unavailable row of the table.
    Failure.LibraryVersion = "7.74.0";
    EXPECT_EQ(ExplainFailure(Failure, true),
              "This fetch needs libcurl 7.85 or later (the Debian package libcurl4); the libcurl "
              "found, 7.74.0, cannot be used.");
}

} // namespace
