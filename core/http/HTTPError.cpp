/*
 * Carries a GET failure as an exception and turns it into text. THTTPError keeps the THTTPFailure
 * beside its message, KindName gives each kind its enumerator name, and ExplainFailure gives the
 * user one explanation per kind. For ErrorStatus it hands over to ExplainStatus, which reads the
 * status, reason, Server, Retry-After and mitigation fields recorded from the response.
 * FollowsRedirects changes only the UnsupportedScheme and Redirect sentences.
 */
#include "HTTPError.h"

#include "CurlLibrary.h"
#include "Text.h"

#include <algorithm>
#include <utility>

// The message becomes runtime_error's what(), and the failure is moved into FFailure.
THTTPError::THTTPError(THTTPFailure Failure, const std::string &Message)
    : std::runtime_error(Message), FFailure(std::move(Failure))
{}

std::string_view KindName(THTTPErrorKind Kind)
{
    switch (Kind) {
    case THTTPErrorKind::BadURL:
        return "BadURL";
    case THTTPErrorKind::UnsupportedScheme:
        return "UnsupportedScheme";
    case THTTPErrorKind::HTTPS:
        return "HTTPS";
    case THTTPErrorKind::Resolve:
        return "Resolve";
    case THTTPErrorKind::Connect:
        return "Connect";
    case THTTPErrorKind::TimeOut:
        return "TimeOut";
    case THTTPErrorKind::Redirect:
        return "Redirect";
    case THTTPErrorKind::TooManyRedirects:
        return "TooManyRedirects";
    case THTTPErrorKind::ErrorStatus:
        return "ErrorStatus";
    case THTTPErrorKind::CutShort:
        return "CutShort";
    case THTTPErrorKind::TooLarge:
        return "TooLarge";
    case THTTPErrorKind::Malformed:
        return "Malformed";
    case THTTPErrorKind::Certificate:
        return "Certificate";
    case THTTPErrorKind::Cancelled:
        return "Cancelled";
    case THTTPErrorKind::Unavailable:
        return "Unavailable";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

namespace {

// Appended after the HTTPS sentence and after the Redirect sentence of a fetch that does not
// follow redirects; it starts with a blank so that it follows the period.
constexpr std::string_view OfferHTTPS =
    " Right-click: Get meta tags, following redirects (HTTPS where the site uses it).";

// "403 Forbidden", or "403" when the server gave no reason phrase.
std::string StatusText(const THTTPFailure &Failure)
{
    std::string Text = std::to_string(Failure.Status);
    // The reason phrase comes from the server, so it passes through Printable.
    if (!Failure.Reason.empty())
        Text.append(" ").append(Printable(Failure.Reason));
    return Text;
}

// When the server asks to be asked again: "" when it did not say.
std::string RetryAdvice(const THTTPFailure &Failure)
{
    if (Failure.RetryAfter.empty())
        return "";
    // A value of digits only is read as seconds: "120" gives "; retry after 120 seconds", while a
    // date is shown as written.
    const bool Seconds = std::all_of(Failure.RetryAfter.begin(), Failure.RetryAfter.end(), IsDigit);
    return "; retry after " + Printable(Failure.RetryAfter) + (Seconds ? " seconds" : "");
}

std::string ExplainStatus(const THTTPFailure &Failure)
{
    // The checks run in order, so the mitigation field wins over every status rule below.
    const int Status = Failure.Status;
    // A CDN's bot check names itself in cf-mitigated, whatever the status it comes with.
    if (!Failure.CfMitigated.empty())
        return "The server refused this client (" + std::to_string(Status) + ", Cloudflare " +
               Printable(Failure.CfMitigated) + ").";
    // For a 403, a Server header that contains the CDN's name, in any letter case, gives a fixed
    // text without the reason phrase.
    if (Status == 403)
        return Contains(LowerCase(Failure.Server), "cloudflare")
                   ? "The server refused this client (403, Cloudflare)."
                   : "The server refused this client (" + StatusText(Failure) + ").";
    if (Status == 401 || Status == 407)
        return "The server asks for a login (" + StatusText(Failure) +
               "), which this fetch does not send.";
    if (Status == 404 || Status == 410)
        return "The server has no page at this address (" + StatusText(Failure) + ").";
    if (Status == 429)
        return "The server asks this client to slow down (" + StatusText(Failure) + ")" +
               RetryAdvice(Failure) + ".";
    // Any 5xx: "503 Service Unavailable" with Retry-After "30" reads "(503 Service Unavailable);
    // retry after 30 seconds.", and without Retry-After it ends "; try again later."
    if (Status / 100 == 5)
        return "The server could not give the page (" + StatusText(Failure) + ")" +
               (Failure.RetryAfter.empty() ? "; try again later." : RetryAdvice(Failure) + ".");
    // A 304 arrives as ErrorStatus, since the response reader leaves it out of the redirect check
    // and then rejects every non-2xx status.
    if (Status == 304)
        return "The server answered 304 Not Modified, which carries no page.";
    // Any other status, for example 400 or 418.
    return "The server answered " + StatusText(Failure) + " instead of the page.";
}

} // namespace

std::string ExplainFailure(const THTTPFailure &Failure, bool FollowsRedirects)
{
    // Each kind maps to one sentence; only Redirect, ErrorStatus and Unavailable also read the
    // failure's fields.
    switch (Failure.Kind) {
    case THTTPErrorKind::BadURL:
        return "This address cannot be fetched as written; check the URL.";
    case THTTPErrorKind::UnsupportedScheme:
        return FollowsRedirects ? "This fetch reads only http and https addresses."
                                : "This fetch reads only http addresses, or another scheme with "
                                  "a port number.";
    case THTTPErrorKind::HTTPS:
        return "This page is on https, which this fetch does not speak." + std::string(OfferHTTPS);
    case THTTPErrorKind::Resolve:
        return "The server's name was not found; check the address and the network.";
    case THTTPErrorKind::Connect:
        return "The server could not be reached; it may be down, or the network may be off.";
    case THTTPErrorKind::TimeOut:
        return "The server took too long to answer; try again later.";
    case THTTPErrorKind::Redirect: {
        // With FollowsRedirects, the sentence names the Location when one was recorded, else the
        // status. Without it, Where makes the same choice and the HTTPS offer is added.
        if (FollowsRedirects)
            return Failure.Location.empty()
                       ? "The server sent a redirect (" + StatusText(Failure) +
                             ") without saying where to."
                       : "The server redirected this page to " + Printable(Failure.Location) +
                             ", which could not be followed.";
        const std::string Where = Failure.Location.empty()
                                      ? "elsewhere (" + StatusText(Failure) + ")"
                                      : "to " + Printable(Failure.Location);
        return "The server moved this page " + Where + "; this fetch does not follow redirects." +
               std::string(OfferHTTPS);
    }
    case THTTPErrorKind::TooManyRedirects:
        return "The server's redirects go round in a loop or go on too long.";
    case THTTPErrorKind::ErrorStatus:
        return ExplainStatus(Failure);
    case THTTPErrorKind::CutShort:
        return "The connection closed before the whole page arrived; try again.";
    case THTTPErrorKind::TooLarge:
        return "The page is larger than this fetch reads.";
    case THTTPErrorKind::Malformed:
        return "The server's answer is not HTTP that this fetch can read.";
    case THTTPErrorKind::Certificate:
        return "The server's certificate could not be verified, so the connection was not "
               "trusted.";
    case THTTPErrorKind::Cancelled:
        return "The fetch was cancelled.";
    case THTTPErrorKind::Unavailable:
        // With a LibraryVersion recorded, the message names the oldest usable libcurl version and
        // the one found; without one, it says libcurl could not be loaded.
        if (!Failure.LibraryVersion.empty())
            return "This fetch needs libcurl " + std::to_string(CurlOldestMajor) + "." +
                   std::to_string(CurlOldestMinor) +
                   " or later (the Debian package libcurl4); the libcurl found, " +
                   Printable(Failure.LibraryVersion) + ", cannot be used.";
        return "This fetch needs libcurl (the Debian package libcurl4), which could not be "
               "loaded.";
    }
    // Reached only for a Kind outside the listed cases.
    return "The fetch failed.";
}
