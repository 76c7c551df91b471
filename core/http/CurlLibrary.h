// libcurl, opened when the first fetch over HTTPS needs it instead of when the program starts.
// With the libraries it pulls in (two TLS stacks, Kerberos, LDAP, SSH, RTMP and more) it cost
// every start of the window about 10 ms, a third of what a bare Qt window takes to appear,
// although most runs never use the fetch that needs it.
#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

// The functions that the fetch calls, each under its name without the "curl_" prefix.
#define SORVANE_CURL_FUNCTIONS(X)                                                                  \
    X(global_init)                                                                                 \
    X(easy_init)                                                                                   \
    X(easy_setopt)                                                                                 \
    X(easy_option_by_id)                                                                           \
    X(easy_getinfo)                                                                                \
    X(easy_strerror)                                                                               \
    X(easy_cleanup)                                                                                \
    X(multi_init)                                                                                  \
    X(multi_add_handle)                                                                            \
    X(multi_perform)                                                                               \
    X(multi_poll)                                                                                  \
    X(multi_info_read)                                                                             \
    X(multi_remove_handle)                                                                         \
    X(multi_strerror)                                                                              \
    X(multi_cleanup)                                                                               \
    X(share_init)                                                                                  \
    X(share_setopt)                                                                                \
    X(share_cleanup)                                                                               \
    X(url)                                                                                         \
    X(url_set)                                                                                     \
    X(url_get)                                                                                     \
    X(url_cleanup)                                                                                 \
    X(free)

struct TCurlLibrary
{
#define SORVANE_CURL_POINTER(Name) decltype(&::curl_##Name) Name = nullptr;
    SORVANE_CURL_FUNCTIONS(SORVANE_CURL_POINTER)
#undef SORVANE_CURL_POINTER
};

// The oldest libcurl whose options the fetch uses: CURLOPT_PROTOCOLS_STR and
// CURLOPT_REDIR_PROTOCOLS_STR came with 7.85.0, and an older curl would not refuse them but
// fetch with every protocol it knows, file:// and redirects to it included.
inline constexpr unsigned CurlOldestMajor = 7;
inline constexpr unsigned CurlOldestMinor = 85;

// Why a libcurl of CURLVERSION_NOW's layout and version number Number (0xXXYYZZ) cannot be
// used, or nothing when it can.
std::optional<std::string> CurlVersionProblem(unsigned Number);

// The library, opened and initialised on the first call from any thread. Throws THTTPError of
// the kind Unavailable when it is not installed, is older than the oldest that the fetch can
// use, or lacks a function, on this call and every later one.
const TCurlLibrary &Curl();

// Throws THTTPError of the kind Unavailable with What in its message, naming the version of
// the opened library; for a call of libcurl that failed where it never should.
[[noreturn]] void CurlUnavailable(const std::string &What);
