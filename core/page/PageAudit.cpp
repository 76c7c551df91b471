/*
 * Turns a fetched page's facts, headers and hops into short verdict texts. Everything that handles
 * URLs goes through Resolved, which uses libcurl's URL API to check that a URL parses and to put
 * two URLs into one form so they can be compared. SaysNoIndex reads both the meta robots and the
 * X-Robots-Tag for NotIndexableReasons. That function also turns CanonicalText's answer into its
 * canonical reason.
 */
#include "PageAudit.h"

#include "CurlLibrary.h"
#include "Text.h"

#include <memory>

namespace {

// URL resolved against Base and written in curl's normal form (scheme and host in lower case,
// the default port left out), without its fragment; empty when either is no URL.
std::string Resolved(std::string_view Base, std::string_view URL)
{
    // The deleter frees the handle on every early return; Curl().url() may still give null, which
    // is checked below.
    const std::unique_ptr<CURLU, void (*)(CURLU *)> Handle(
        Curl().url(), [](CURLU *Parsed) { Curl().url_cleanup(Parsed); });
    const std::string BaseText(Base), URLText(URL);
    if (!Handle || BaseText.find('\0') != std::string::npos ||
        URLText.find('\0') != std::string::npos ||
        Curl().url_set(Handle.get(), CURLUPART_URL, BaseText.c_str(), 0) != CURLUE_OK ||
        Curl().url_set(Handle.get(), CURLUPART_URL, URLText.c_str(), 0) != CURLUE_OK)
        return {};
    // Dropping the fragment makes "page#x" and "page" compare equal in CanonicalText.
    Curl().url_set(Handle.get(), CURLUPART_FRAGMENT, nullptr, 0);
    char *Text = nullptr;
    if (Curl().url_get(Handle.get(), CURLUPART_URL, &Text, 0) != CURLUE_OK)
        return {};
    std::string Result = Text;
    Curl().free(Text);
    return Result;
}

// Whether a robots value ("noindex, follow", "googlebot: noindex") forbids indexing.
bool SaysNoIndex(std::string_view Robots)
{
    const std::string Lower = LowerCase(Robots);
    std::size_t At = 0;
    while (At < Lower.size()) {
        // Splitting at ':' as well as ',' turns "googlebot: noindex" into "googlebot" and
        // "noindex", so a noindex meant for any one crawler counts. "none" counts because it
        // includes noindex.
        const std::size_t End = std::min(Lower.find_first_of(",:", At), Lower.size());
        std::string_view Token = std::string_view(Lower).substr(At, End - At);
        Token.remove_prefix(std::min(Token.find_first_not_of(" \t"), Token.size()));
        // For an all-blank token, npos + 1 wraps to 0 and leaves it empty.
        Token = Token.substr(0, Token.find_last_not_of(" \t") + 1);
        if (Token == "noindex" || Token == "none")
            return true;
        At = End + 1;
    }
    return false;
}

std::string Joined(const std::vector<std::string> &Items, std::string_view Between)
{
    std::string Text;
    for (const std::string &Item : Items)
        Text += (Text.empty() ? "" : std::string(Between)) + Item;
    return Text;
}

} // namespace

std::string URLProblem(std::string_view URL)
{
    if (URL.find_first_not_of(" \t") == std::string_view::npos)
        return "Type the address of a page, such as https://example.com/.";
    const std::size_t Colon = URL.find("://");
    if (Colon == std::string_view::npos)
        return "The address needs http:// or https:// at its start.";
    if (!EqualsIgnoringCase(URL.substr(0, Colon), "http") &&
        !EqualsIgnoringCase(URL.substr(0, Colon), "https"))
        return "Only http:// and https:// addresses can be fetched.";
    if (URL.find_first_of(std::string_view(" \t\r\n\0", 5)) != std::string_view::npos ||
        Resolved(URL, URL).empty() || URL.size() == Colon + 3 || URL[Colon + 3] == '/')
        return "This is not an address that can be fetched: check its host and its characters.";
    return {};
}

std::string HopsText(std::span<const THop> Hops)
{
    std::string Text;
    for (const THop &Hop : Hops)
        Text += (Text.empty() ? "" : " > ") + std::to_string(Hop.Status) +
                (Hop.Downgrade ? " (to http)" : "");
    return Text;
}

std::string CanonicalText(std::string_view Canonical, std::string_view FinalURL)
{
    if (Canonical.empty())
        return "none";
    const std::string Target = Resolved(FinalURL, Canonical);
    // A canonical, or a final URL, that curl cannot parse is shown as written.
    if (Target.empty())
        return std::string(Canonical);
    return Target == Resolved(FinalURL, FinalURL) ? "self" : Target;
}

std::string NotIndexableReasons(int Status, THeaderFields Headers, const TPageFacts &Facts,
                                std::string_view FinalURL)
{
    std::vector<std::string> Reasons;
    // Any status other than 200 is a reason, redirects included.
    if (Status != 200)
        Reasons.push_back("status " + std::to_string(Status));
    if (SaysNoIndex(Facts.Robots))
        Reasons.push_back("noindex in the meta robots");
    // Names are compared as given, lower-case. The break keeps the header reason to one, however
    // many X-Robots-Tag fields say noindex.
    for (const auto &[Name, Value] : Headers)
        if (Name == "x-robots-tag" && SaysNoIndex(Value)) {
            Reasons.push_back("noindex in the X-Robots-Tag header");
            break;
        }
    // A canonical that curl could not resolve is returned as written, so it is a reason too.
    if (const std::string Canonical = CanonicalText(Facts.Canonical, FinalURL);
        Canonical != "none" && Canonical != "self")
        Reasons.push_back("canonical to " + Canonical);
    return Joined(Reasons, "; ");
}

std::string KeywordsInText(std::span<const std::string> Keywords, const TPageFacts &Facts,
                           std::string_view URL)
{
    const std::pair<const char *, std::string_view> Places[] = {{"title", Facts.Title},
                                                                {"description", Facts.Description},
                                                                {"H1", Facts.FirstH1},
                                                                {"URL", URL}};
    std::vector<std::string> Parts;
    for (const auto &[Name, Text] : Places) {
        const std::string Lower = LowerCase(Text);
        std::vector<std::string> Found;
        for (const std::string &Keyword : Keywords)
            if (!Keyword.empty() && Contains(Lower, LowerCase(Keyword)))
                Found.push_back(Keyword);
        Parts.push_back(std::string(Name) + ": " + (Found.empty() ? "none" : Joined(Found, ", ")));
    }
    return Joined(Parts, "; ");
}

std::string StructuredDataText(const TPageFacts &Facts)
{
    std::string Text = Joined(Facts.StructuredDataTypes, ", ");
    // With no types and two broken scripts the text is "2 scripts not JSON".
    if (const std::size_t Broken = Facts.StructuredDataErrors.size(); Broken > 0)
        Text += (Text.empty() ? "" : "; ") + std::to_string(Broken) +
                (Broken == 1 ? " script" : " scripts") + " not JSON";
    return Text.empty() ? "none" : Text;
}

std::string OpenGraphText(const TPageFacts &Facts)
{
    const bool Title = !Facts.OGTitle.empty(), Image = !Facts.OGImage.empty();
    // Equal flags cover both present and both absent; the two other cases name what is missing.
    if (Title == Image)
        return Title ? "og:title, og:image" : "no og:title, no og:image";
    return Title ? "og:title; no og:image" : "og:image; no og:title";
}
