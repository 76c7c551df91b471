/*
 * Reads result-page links in rounds: LinkTarget repeats DecodeEntities and one redirect unwrap per
 * round, until a round changes nothing or MostRounds is reached. Unwrapping goes through SplitURL,
 * IsEnginePath and QueryValue, then PercentDecoded, while DecodeEntities uses NumericReference and
 * AppendUTF8 for numeric references. TURLParts holds views into the string given to SplitURL, so
 * that string must outlive the parts.
 */
#include "ResultLinks.h"

#include "Text.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Rounds of decoding a link may take: a page that escaped its links twice ("&amp;amp;") or
// wrapped a redirect in a redirect is read through, a hostile one does not loop.
constexpr int MostRounds = 4;

int HexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

void AppendUTF8(std::string &To, unsigned long Code)
{
    // Code 0, UTF-16 surrogates and values past U+10FFFF are written as U+FFFD; 0xE9, for one,
    // becomes the two bytes C3 A9.
    if (Code == 0 || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
        Code = 0xFFFD;
    if (Code < 0x80) {
        To += char(Code);
    } else if (Code < 0x800) {
        To += char(0xC0 | (Code >> 6));
        To += char(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        To += char(0xE0 | (Code >> 12));
        To += char(0x80 | ((Code >> 6) & 0x3F));
        To += char(0x80 | (Code & 0x3F));
    } else {
        To += char(0xF0 | (Code >> 18));
        To += char(0x80 | ((Code >> 12) & 0x3F));
        To += char(0x80 | ((Code >> 6) & 0x3F));
        To += char(0x80 | (Code & 0x3F));
    }
}

// The numeric reference at the start of Text ("&#39;", "&#x27;"): its code and length.
std::optional<std::pair<unsigned long, std::size_t>> NumericReference(std::string_view Text)
{
    if (!Text.starts_with("&#"))
        return std::nullopt;
    const bool Hex = Text.size() > 2 && (Text[2] == 'x' || Text[2] == 'X');
    std::size_t At = Hex ? 3 : 2;
    const std::size_t First = At;
    unsigned long Code = 0;
    // At most eight digits are read, which keeps Code within 32 bits; a larger value then turns
    // into U+FFFD in AppendUTF8.
    for (; At < Text.size() && At - First < 8; ++At) {
        const int Digit = Hex ? HexValue(Text[At]) : (IsDigit(Text[At]) ? Text[At] - '0' : -1);
        if (Digit < 0)
            break;
        Code = Code * (Hex ? 16 : 10) + unsigned(Digit);
    }
    // "&#x27;" gives code 0x27 and length 6; no digits, a missing ";" or a ninth digit leaves the
    // reference undecoded.
    if (At == First || At >= Text.size() || Text[At] != ';')
        return std::nullopt;
    return std::pair{Code, At + 1};
}

} // namespace

std::string DecodeEntities(std::string_view Text)
{
    static constexpr std::pair<std::string_view, std::string_view> Named[] = {
        {"&amp;", "&"},   {"&lt;", "<"},   {"&gt;", ">"},
        {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\xC2\xA0"},
    };
    std::string Result;
    for (std::size_t At = 0; At < Text.size();) {
        const std::size_t Amp = std::min(Text.find('&', At), Text.size());
        Result.append(Text.substr(At, Amp - At));
        if (Amp == Text.size())
            break;
        const std::string_view Rest = Text.substr(Amp);
        // After a "&" that starts no known reference, only that character is copied and the scan
        // resumes after it. One pass decodes one level, so "&amp;lt;" gives "&lt;".
        At = Amp + 1;
        if (const auto Numeric = NumericReference(Rest)) {
            AppendUTF8(Result, Numeric->first);
            At = Amp + Numeric->second;
            continue;
        }
        const auto Name =
            std::find_if(std::begin(Named), std::end(Named),
                         [Rest](const auto &Entry) { return Rest.starts_with(Entry.first); });
        if (Name == std::end(Named)) {
            Result += '&';
            continue;
        }
        Result.append(Name->second);
        At = Amp + Name->first.size();
    }
    return Result;
}

namespace {

std::string PercentDecoded(std::string_view Text)
{
    std::string Result;
    for (std::size_t At = 0; At < Text.size(); ++At) {
        // Only "%" followed by two hex digits is decoded; "+" and a lone "%" stay as they are.
        if (Text[At] == '%' && At + 2 < Text.size() && HexValue(Text[At + 1]) >= 0 &&
            HexValue(Text[At + 2]) >= 0) {
            Result += char(HexValue(Text[At + 1]) * 16 + HexValue(Text[At + 2]));
            At += 2;
        } else {
            Result += Text[At];
        }
    }
    return Result;
}

// The value of the query parameter Name, as written, or nothing.
std::optional<std::string_view> QueryValue(std::string_view Query, std::string_view Name)
{
    while (!Query.empty()) {
        const std::size_t End = std::min(Query.find('&'), Query.size());
        const std::string_view Pair = Query.substr(0, End);
        // Names match exactly and case-sensitively, and the first pair with the name wins; "q="
        // with no value gives an empty view.
        if (Pair.size() > Name.size() && Pair.starts_with(Name) && Pair[Name.size()] == '=')
            return Pair.substr(Name.size() + 1);
        Query.remove_prefix(std::min(End + 1, Query.size()));
    }
    return std::nullopt;
}

// The engine's own path Path, on its host or relative.
bool IsEnginePath(const TURLParts &Parts, std::string_view Path)
{
    return Parts.Path == Path && (Parts.Host.empty() || IsEngineHost(Parts.Host));
}

// The target of the engine's redirect, or nothing when URL is none.
std::optional<std::string> Unwrapped(std::string_view URL)
{
    const TURLParts Parts = SplitURL(URL);
    if (!IsEnginePath(Parts, "/url"))
        return std::nullopt;
    // "q" is tried before "url", and an empty value falls through to the next name, so
    // "/url?q=&url=a%2Fb" gives "a/b".
    for (const std::string_view Name : {"q", "url"})
        if (const auto Value = QueryValue(Parts.Query, Name); Value && !Value->empty())
            return PercentDecoded(*Value);
    return std::nullopt;
}

} // namespace

TURLParts SplitURL(std::string_view URL)
{
    const std::size_t Scheme = URL.find("://");
    const bool HasAuthority =
        (Scheme != std::string_view::npos && Scheme < URL.find_first_of("/?#")) ||
        URL.starts_with("//");
    std::string_view Host;
    std::string_view Rest = URL;
    if (HasAuthority) {
        Rest =
            URL.substr(Scheme != std::string_view::npos && !URL.starts_with("//") ? Scheme + 3 : 2);
        const std::size_t AuthorityEnd = std::min(Rest.find_first_of("/?#"), Rest.size());
        Host = Rest.substr(0, AuthorityEnd);
        if (const std::size_t User = Host.rfind('@'); User != std::string_view::npos)
            Host.remove_prefix(User + 1);
        Host = Host.substr(0, Host.find(':'));
        Rest.remove_prefix(AuthorityEnd);
    }
    Rest = Rest.substr(0, Rest.find('#'));
    const std::size_t Question = std::min(Rest.find('?'), Rest.size());
    // Without a "?", Question is the size and the query is empty.
    return {LowerCase(Host), Rest.substr(0, Question),
            Rest.substr(std::min(Question + 1, Rest.size()))};
}

bool IsEngineHost(std::string_view Host)
{
    if (Host.starts_with("www."))
        Host.remove_prefix(4);
    // "google." must be followed by at least one character: "google.de" counts, "google." does
    // not.
    return Host.starts_with("google.") && Host.size() > 7;
}

std::string LinkTarget(std::string_view Link)
{
    std::string Target(Link);
    for (int Round = 0; Round < MostRounds; ++Round) {
        std::string Decoded = DecodeEntities(Target);
        if (std::optional<std::string> Inner = Unwrapped(Decoded))
            Decoded = std::move(*Inner);
        // Unchanged text ends the loop: "&amp;amp;" becomes "&amp;", then "&", and then stays the
        // same.
        if (Decoded == Target)
            break;
        Target = std::move(Decoded);
    }
    return Target;
}

bool IsEngineSearch(std::string_view Target)
{
    return IsEnginePath(SplitURL(Target), "/search");
}

bool IsAdRedirect(std::string_view Target)
{
    const TURLParts Parts = SplitURL(Target);
    // Only the path is compared, so the ad redirect counts on any host and when relative.
    return Parts.Path == "/aclk" || Parts.Path == "/pagead/aclk";
}
