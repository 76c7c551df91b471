// The inspector's fetch for today's web: one GET over http or https that follows up to 10
// redirects, records every response on the way, and gives the last one's headers and body,
// decoded where the server compressed it. It runs on libcurl.
//
// Certificates and host names are always verified, against the system's certificates.
// Cookies live in memory for the run of the program, shared by every fetch of every thread,
// and are never written anywhere. Limits: 5 s to connect, 15 s without data, 30 s in all, a
// body of PageFetchBodyLimit bytes and a header of PageFetchHeaderLimit bytes for each response.
// FetchPage blocks its thread; it may run on any thread, several at a time, and returns within
// about 50 ms once *Cancel turns true.
#pragma once

#include "HTTPError.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct THop
{
    std::string URL;
    int Status = 0;
    std::string Location; // the Location header as the server sent it; empty when none
    bool Downgrade = false; // an http URL reached by a redirect from an https one
};

struct TFetchOptions
{
    std::string CAFile{};                      // extra trusted certificates: tests, demo
    const std::atomic<bool> *Cancel = nullptr; // the fetch ends with Cancelled once it is true
};

struct TFetchedPage
{
    std::vector<THop> Hops; // every response in order, the last included
    std::string FinalURL;
    int Status = 0;                                           // of the last response
    std::vector<std::pair<std::string, std::string>> Headers; // the last response's, names
                                                              // lower-cased, in their order
    std::vector<std::pair<std::string, std::string>> HeaderFields; // the same, names as sent
    std::string Body; // decoded where the server compressed it
    std::int64_t Milliseconds = 0; // from the start of the fetch to its last byte
};

inline constexpr std::size_t PageFetchBodyLimit = 64 * 1024 * 1024;
inline constexpr std::size_t PageFetchHeaderLimit = 256 * 1024;
inline constexpr int PageFetchRedirectLimit = 10;
// How many fetches FetchPages runs at once, and at once to one host (a name and port).
inline constexpr int PageFetchesAtOnce = 8;
inline constexpr int PageFetchesPerHost = 2;

// "Mozilla/5.0 (compatible; Sorvane/<version>)", the User-Agent that FetchPage sends.
std::string_view PageFetchUserAgent();

// Throws THTTPError (its kind says what failed; certificate problems are a kind of their own).
// A last response of 4xx or 5xx is an ErrorStatus, one of 3xx (a redirect that says nowhere to
// go) a Redirect; the error carries the status, its reason and the headers that explain it.
TFetchedPage FetchPage(std::string_view URL, const TFetchOptions &Options = {});

// The end of one fetch of FetchPages: its page, or what FetchPage would have thrown.
struct TPageOutcome
{
    std::optional<TFetchedPage> Page;
    std::optional<THTTPError> Error;
};

// Fetches every one of URLs as FetchPage does, side by side on one curl multi handle: at most
// PageFetchesAtOnce at a time and PageFetchesPerHost to one host, the rest waiting their turn.
// Calls Done(index in URLs, outcome) on this thread as each ends, in the order they end, and
// returns once all have ended, or within about 50 ms once *Options.Cancel turns true, the
// fetches still running then left unreported.
void FetchPages(std::span<const std::string> URLs, const TFetchOptions &Options,
                const std::function<void(std::size_t, TPageOutcome)> &Done);
