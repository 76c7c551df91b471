// The in-memory cookie jar of the HTTP client, kept for the program's run and matched by the
// common rules of RFC 6265: host-only and domain cookies, path prefixes, expiry by Max-Age
// (which wins) or Expires. Ports play no part. Secure cookies are stored but never sent,
// since the client speaks plain HTTP only. Hosts compare without regard to case, paths
// exactly. Every member is safe to call from several threads at once; nothing throws
// except std::bad_alloc.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using TCookieTime = std::chrono::sys_seconds;

inline TCookieTime CookieNow()
{
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

class TCookieStore
{
public:
    // Takes in one Set-Cookie field value that arrived in the answer to a request for Path
    // (without query) on Host. A malformed value, a Domain that Host does not belong to, or
    // a name and value longer than 4096 bytes leave the store unchanged; an expiry at or
    // before Now removes the cookie of that name, domain and path.
    void Store(std::string_view SetCookie, std::string_view Host, std::string_view Path,
               TCookieTime Now);

    // The value of the Cookie header for a request for Path on Host: "name=value" pairs
    // joined by "; ", longer paths first, then in order of first creation, as many as fit
    // MaxHeaderBytes. Empty when no cookie matches.
    std::string Header(std::string_view Host, std::string_view Path, TCookieTime Now);

    // The bounds browsers hold cookies to, so that a hostile server can neither fill memory
    // nor make every later request too large for servers to take: beyond MaxCookies in all,
    // or MaxCookiesPerDomain of one domain (a host, or a Domain attribute's value), the
    // oldest of them is dropped; a cookie whose pair would make the Cookie header's value
    // longer than MaxHeaderBytes stays out of that request.
    static constexpr std::size_t MaxCookies = 3000;
    static constexpr std::size_t MaxCookiesPerDomain = 180;
    static constexpr std::size_t MaxCookieBytes = 4096;
    static constexpr std::size_t MaxHeaderBytes = 8192;

private:
    struct TCookie
    {
        std::string Name, Value, Domain, Path;
        std::optional<TCookieTime> Expiry; // none: lives for the run
        bool HostOnly = true;
        bool Secure = false;
        std::uint64_t Creation = 0;
    };

    void DropExpired(TCookieTime Now);
    // The oldest of the cookies for which Which is true.
    template <typename TWhich> void DropOldest(TWhich Which);

    std::mutex FMutex;
    std::vector<TCookie> FCookies;
    std::uint64_t FNextCreation = 0;
};

// The cookie-date algorithm of RFC 6265 section 5.1.1 (as in Expires attributes); none when
// the text holds no valid date.
std::optional<TCookieTime> ParseCookieDate(std::string_view Text);
