/*
 * Turns Set-Cookie values into stored cookies and builds Cookie header values from them, keeping
 * every cookie in one vector guarded by FMutex. Store parses the name-value pair and then the
 * attributes, settles the domain, and replaces any cookie with the same name, domain and path. It
 * then enforces the size bounds, dropping expired cookies first and then the oldest. Header drops
 * expired cookies, keeps those whose host and path match, and orders them by path length and then
 * by creation number. DropExpired and DropOldest touch FCookies unguarded, so they are only called
 * while the lock is held.
 */
#include "Cookies.h"

#include "Text.h"

#include <algorithm>
#include <arpa/inet.h>

namespace {

// A 16-byte buffer holds either address family. A host that begins with "[" also counts as an
// address, so a domain cookie never matches an IP literal by suffix.
bool IsIPAddress(const std::string &Host)
{
    unsigned char Address[16];
    return inet_pton(AF_INET, Host.c_str(), Address) == 1 ||
           inet_pton(AF_INET6, Host.c_str(), Address) == 1 || Host.starts_with('[');
}

// RFC 6265 5.1.3.
bool DomainMatches(const std::string &Host, std::string_view Domain)
{
    if (Host == Domain)
        return true;
    return Host.size() > Domain.size() && Host.ends_with(Domain) &&
           Host[Host.size() - Domain.size() - 1] == '.' && !IsIPAddress(Host);
}

// RFC 6265 5.1.4.
std::string DefaultPath(std::string_view RequestPath)
{
    const std::size_t LastSlash = RequestPath.rfind('/');
    // "/a/b/c" gives "/a/b". "/a" has its last slash at 0 and gives "/", as do "" and "a".
    if (RequestPath.empty() || RequestPath.front() != '/' || LastSlash == 0)
        return "/";
    return std::string(RequestPath.substr(0, LastSlash));
}

bool PathMatches(std::string_view RequestPath, std::string_view CookiePath)
{
    if (RequestPath.empty())
        RequestPath = "/";
    if (!RequestPath.starts_with(CookiePath))
        return false;
    // Cookie path "/docs" matches "/docs" and "/docs/x" but not "/docsx". A cookie path ending in
    // "/" matches any request path that starts with it.
    return RequestPath.size() == CookiePath.size() || CookiePath.ends_with('/') ||
           RequestPath[CookiePath.size()] == '/';
}

// Max-Age: an optional "-" and digits; the expiry saturates far in the future.
std::optional<TCookieTime> MaxAgeExpiry(std::string_view Value, TCookieTime Now)
{
    const bool Negative = Value.starts_with('-');
    const std::string_view Digits = Negative ? Value.substr(1) : Value;
    if (Digits.empty() || !std::all_of(Digits.begin(), Digits.end(), IsDigit))
        return std::nullopt;
    // Negative or all-zero values give the earliest time, which is at or before any Now, so Store
    // deletes the cookie.
    if (Negative || Digits.find_first_not_of('0') == std::string_view::npos)
        return TCookieTime::min();
    constexpr std::int64_t Longest = 400LL * 365 * 24 * 3600;
    std::int64_t Seconds = 0;
    for (char C : Digits) {
        // Clamping at every step keeps Seconds * 10 + 9 far below the int64 limit, so
        // "99999999999999999999" simply gives Longest.
        Seconds = std::min(Longest, Seconds * 10 + (C - '0'));
    }
    return Now + std::chrono::seconds(Seconds);
}

} // namespace

std::optional<TCookieTime> ParseCookieDate(std::string_view Text)
{
    // Delimiters of RFC 6265 5.1.1; every other byte belongs to a date token.
    const auto IsDelimiter = [](unsigned char C) {
        return C == 0x09 || (C >= 0x20 && C <= 0x2F) || (C >= 0x3B && C <= 0x40) ||
               (C >= 0x5B && C <= 0x60) || (C >= 0x7B && C <= 0x7E);
    };
    const auto LeadingDigits = [](std::string_view Token) {
        std::size_t N = 0;
        while (N < Token.size() && IsDigit(Token[N]))
            ++N;
        return N;
    };
    // Only ever given 1 to 4 digits, so the int cannot overflow.
    const auto Number = [](std::string_view Digits) {
        int Value = 0;
        for (char C : Digits)
            Value = Value * 10 + (C - '0');
        return Value;
    };
    static constexpr std::string_view Months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};

    // Each field comes from the first token that fits it, tried in the order time, day, month,
    // year. For "Wed, 21 Oct 2015 07:28:00 GMT", "Wed" and "GMT" match nothing, "21" gives Day,
    // "Oct" gives 10, "2015" gives Year and "07:28:00" gives the time.
    std::optional<int> Hour, Minute, Second, Day, Month, Year;
    std::size_t At = 0;
    while (At < Text.size()) {
        while (At < Text.size() && IsDelimiter(static_cast<unsigned char>(Text[At])))
            ++At;
        const std::size_t Start = At;
        while (At < Text.size() && !IsDelimiter(static_cast<unsigned char>(Text[At])))
            ++At;
        std::string_view Token = Text.substr(Start, At - Start);
        // A token is empty only when trailing delimiters ran to the end of the text.
        if (Token.empty())
            break;

        // hms-time = 1*2DIGIT ":" 1*2DIGIT ":" 1*2DIGIT, then a non-digit or the end.
        if (!Hour) {
            int Fields[3];
            std::string_view Rest = Token;
            bool Matched = true;
            for (int I = 0; I < 3 && Matched; ++I) {
                const std::size_t N = LeadingDigits(Rest);
                // The first two fields must each be followed by ':'. After the third field,
                // anything may follow within the token.
                Matched = N >= 1 && N <= 2 && (I == 2 || (N < Rest.size() && Rest[N] == ':'));
                if (Matched) {
                    Fields[I] = Number(Rest.substr(0, N));
                    Rest.remove_prefix(I == 2 ? N : N + 1);
                }
            }
            if (Matched) {
                Hour = Fields[0];
                Minute = Fields[1];
                Second = Fields[2];
                continue;
            }
        }
        const std::size_t Digits = LeadingDigits(Token);
        if (!Day && Digits >= 1 && Digits <= 2) {
            Day = Number(Token.substr(0, Digits));
            continue;
        }
        if (!Month && Token.size() >= 3) {
            const auto Found =
                std::find_if(std::begin(Months), std::end(Months), [&](std::string_view Name) {
                    return EqualsIgnoringCase(Token.substr(0, 3), Name);
                });
            if (Found != std::end(Months)) {
                Month = static_cast<int>(Found - std::begin(Months)) + 1;
                continue;
            }
        }
        if (!Year && Digits >= 2 && Digits <= 4)
            Year = Number(Token.substr(0, Digits));
    }
    if (!Hour || !Day || !Month || !Year)
        return std::nullopt;
    // Two-digit years map 70–99 to 19xx and 0–69 to 20xx, so "15" becomes 2015.
    if (*Year >= 70 && *Year <= 99)
        *Year += 1900;
    else if (*Year <= 69)
        *Year += 2000;
    if (*Day < 1 || *Day > 31 || *Year < 1601 || *Hour > 23 || *Minute > 59 || *Second > 59)
        return std::nullopt;
    const std::chrono::year_month_day Date{std::chrono::year(*Year),
                                           std::chrono::month(static_cast<unsigned>(*Month)),
                                           std::chrono::day(static_cast<unsigned>(*Day))};
    // ok() rejects days that the month lacks, such as 30 February.
    if (!Date.ok())
        return std::nullopt;
    return TCookieTime(std::chrono::sys_days(Date)) + std::chrono::hours(*Hour) +
           std::chrono::minutes(*Minute) + std::chrono::seconds(*Second);
}

template <typename TWhich> void TCookieStore::DropOldest(TWhich Which)
{
    // A linear scan picks the smallest Creation number. If several match, the first in vector
    // order wins.
    auto Oldest = FCookies.end();
    for (auto C = FCookies.begin(); C != FCookies.end(); ++C)
        if (Which(*C) && (Oldest == FCookies.end() || C->Creation < Oldest->Creation))
            Oldest = C;
    if (Oldest != FCookies.end())
        FCookies.erase(Oldest);
}

void TCookieStore::Store(std::string_view SetCookie, std::string_view Host, std::string_view Path,
                         TCookieTime Now)
{
    // RFC 6265 5.2: the name-value pair, then attributes separated by ";".
    const std::size_t PairEnd = std::min(SetCookie.find(';'), SetCookie.size());
    const std::string_view Pair = SetCookie.substr(0, PairEnd);
    const std::size_t Equals = Pair.find('=');
    if (Equals == std::string_view::npos)
        return;
    TCookie Cookie;
    Cookie.Name = Trimmed(Pair.substr(0, Equals));
    Cookie.Value = Trimmed(Pair.substr(Equals + 1));
    // A pair with no name, or longer than MaxCookieBytes in name and value together, is ignored.
    if (Cookie.Name.empty() || Cookie.Name.size() + Cookie.Value.size() > MaxCookieBytes)
        return;

    const std::string CanonicalHost = LowerCase(Host);
    std::optional<std::string> Domain;
    std::optional<TCookieTime> MaxAge, Expires;
    Cookie.Path = DefaultPath(Path);
    std::string_view Attributes = SetCookie.substr(PairEnd);
    while (!Attributes.empty()) {
        // Attributes is either empty or starts at a ";": first at PairEnd, and after that at the
        // position where the previous attribute ended.
        Attributes.remove_prefix(1); // the ";"
        const std::size_t End = std::min(Attributes.find(';'), Attributes.size());
        const std::string_view Attribute = Attributes.substr(0, End);
        Attributes.remove_prefix(End);
        const std::size_t AttributeEquals = Attribute.find('=');
        const std::string_view Name = Trimmed(Attribute.substr(0, AttributeEquals));
        const std::string_view Value = AttributeEquals == std::string_view::npos
                                           ? std::string_view()
                                           : Trimmed(Attribute.substr(AttributeEquals + 1));
        // A later attribute of the same name overrides an earlier one. An unparsable Expires or
        // Max-Age value is skipped and keeps the earlier value.
        if (EqualsIgnoringCase(Name, "expires")) {
            if (const auto Date = ParseCookieDate(Value))
                Expires = Date;
        } else if (EqualsIgnoringCase(Name, "max-age")) {
            if (const auto Expiry = MaxAgeExpiry(Value, Now))
                MaxAge = Expiry;
        } else if (EqualsIgnoringCase(Name, "domain")) {
            std::string_view Stripped = Value.starts_with('.') ? Value.substr(1) : Value;
            // "Domain=." or an empty Domain is ignored, so the cookie stays host-only.
            if (!Stripped.empty())
                Domain = LowerCase(Stripped);
        } else if (EqualsIgnoringCase(Name, "path")) {
            Cookie.Path = Value.starts_with('/') ? std::string(Value) : DefaultPath(Path);
        } else if (EqualsIgnoringCase(Name, "secure")) {
            Cookie.Secure = true;
        }
    }
    // Max-Age wins over Expires, whichever came first.
    Cookie.Expiry = MaxAge ? MaxAge : Expires;
    if (Domain) {
        // This return happens before taking the lock, so the store is left untouched.
        if (!DomainMatches(CanonicalHost, *Domain))
            return;
        Cookie.HostOnly = false;
        Cookie.Domain = std::move(*Domain);
    } else {
        Cookie.Domain = CanonicalHost;
    }

    std::lock_guard Lock(FMutex);
    const auto Old = std::find_if(FCookies.begin(), FCookies.end(), [&](const TCookie &C) {
        return C.Name == Cookie.Name && C.Domain == Cookie.Domain && C.Path == Cookie.Path;
    });
    if (Old != FCookies.end()) {
        // The replacement keeps the old creation number, so its place in Header's order stays the
        // same. The old cookie is erased even when the new one has already expired, which is how a
        // past expiry deletes a cookie.
        Cookie.Creation = Old->Creation;
        FCookies.erase(Old);
    } else {
        Cookie.Creation = FNextCreation++;
    }
    if (Cookie.Expiry && *Cookie.Expiry <= Now)
        return;
    // The domain is copied here because Cookie is moved on the next line.
    const std::string CookieDomain = Cookie.Domain;
    FCookies.push_back(std::move(Cookie));

    const auto OfDomain = [&](const TCookie &C) { return C.Domain == CookieDomain; };
    const auto DomainFull = [&] {
        return std::size_t(std::count_if(FCookies.begin(), FCookies.end(), OfDomain)) >
               MaxCookiesPerDomain;
    };
    // Each Store adds at most one cookie. Dropping one cookie per exceeded bound therefore
    // restores both limits, once expired cookies have gone.
    if (!DomainFull() && FCookies.size() <= MaxCookies)
        return;
    DropExpired(Now);
    if (DomainFull())
        DropOldest(OfDomain);
    if (FCookies.size() > MaxCookies)
        DropOldest([](const TCookie &) { return true; });
}

std::string TCookieStore::Header(std::string_view Host, std::string_view Path, TCookieTime Now)
{
    const std::string CanonicalHost = LowerCase(Host);
    std::lock_guard Lock(FMutex);
    DropExpired(Now);
    std::vector<const TCookie *> Matching;
    for (const TCookie &C : FCookies) {
        // Host-only cookies need an exact host match. Domain cookies also match subdomains.
        const bool HostMatches =
            C.HostOnly ? CanonicalHost == C.Domain : DomainMatches(CanonicalHost, C.Domain);
        if (HostMatches && !C.Secure && PathMatches(Path, C.Path))
            Matching.push_back(&C);
    }
    // Longer paths come first, then older cookies. A "/a/b" cookie precedes a "/a" cookie. The
    // pointers stay valid because FCookies is not changed while the lock is held.
    std::sort(Matching.begin(), Matching.end(), [](const TCookie *A, const TCookie *B) {
        if (A->Path.size() != B->Path.size())
            return A->Path.size() > B->Path.size();
        return A->Creation < B->Creation;
    });
    std::string Result;
    for (const TCookie *C : Matching) {
        const std::size_t Separator = Result.empty() ? 0 : 2;
        // A pair that does not fit is skipped, and shorter ones after it may still fit. For
        // example, with 8190 bytes already used, "x=1" needs 5 more and is left out.
        if (Result.size() + Separator + C->Name.size() + 1 + C->Value.size() > MaxHeaderBytes)
            continue;
        if (Separator)
            Result += "; ";
        Result += C->Name;
        Result += '=';
        Result += C->Value;
    }
    return Result;
}

void TCookieStore::DropExpired(TCookieTime Now)
{
    // Expiry exactly at Now counts as expired, matching the test in Store.
    std::erase_if(FCookies, [Now](const TCookie &C) { return C.Expiry && *C.Expiry <= Now; });
}
