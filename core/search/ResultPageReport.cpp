#include "ResultPageReport.h"

#include "Text.h"
#include "vxHTMLParser.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

bool IsWhiteSpace(char C)
{
    return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f' || C == '\v';
}

// Whether the tag's name, the text before its first blank as the parser takes it, is Name in
// any case.
bool IsTag(std::string_view Tag, std::string_view Name)
{
    const std::string_view TagName = Tag.substr(0, Tag.find(' '));
    return std::equal(TagName.begin(), TagName.end(), Name.begin(), Name.end(),
                      [](char A, char B) { return UpperChar(A) == UpperChar(B); });
}

// A heading's text runs, joined, as plain text: the six entities that a browser writes into
// text decoded, white space runs (a no-break space among them) as one blank, trimmed.
std::string PlainHeading(std::string_view Runs)
{
    static constexpr std::pair<std::string_view, char> Entities[] = {
        {"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},
        {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '},
    };
    std::string Text;
    bool BlankDue = false;
    for (std::size_t At = 0; At < Runs.size();) {
        char C = Runs[At++];
        if (C == '&')
            for (const auto &[Entity, Character] : Entities)
                if (Runs.substr(At - 1).starts_with(Entity)) {
                    C = Character;
                    At += Entity.size() - 1;
                    break;
                }
        if (IsWhiteSpace(C)) {
            BlankDue = !Text.empty();
            continue;
        }
        if (BlankDue)
            Text += ' ';
        BlankDue = false;
        Text += C;
    }
    return Text;
}

// The body as the search's parser reads it, but with every line break outside a tag turned
// into a blank. The parser drops line breaks, and a heading written on two lines would run
// its words together; inside tags they stay, so that every tag, and with it every link, reads
// exactly as the search read it.
std::string BreaksOutsideTagsAsBlanks(std::string_view Body)
{
    std::string Text(Body);
    bool InTag = false;
    for (char &C : Text) {
        if (C == '<')
            InTag = true;
        else if (C == '>')
            InTag = false;
        else if (!InTag && (C == '\n' || C == '\r'))
            C = ' ';
    }
    return Text;
}

// The engine's results: each A tag that holds an H3 before its "</a>". Only the first H3 of
// an A tag is its heading; a heading left open ends at the "</a>".
std::vector<TRankedResult> EngineResults(std::string_view Body, int Page)
{
    enum class THeading
    {
        Before,
        Inside,
        After
    };
    struct TOpenLink
    {
        std::string Link;
        int KeptBefore = 0; // links of the page that the filter keeps before this one
        THeading Heading = THeading::Before;
        std::string Runs; // the heading's text
    };
    std::optional<TOpenLink> Open;
    std::vector<TRankedResult> Results;
    int Seen = 0; // entries of the parser's Hyperlinks looked at
    int Kept = 0; // how many of them the filter keeps

    // The parser appends an A tag's link after the tag's event, and a tag that holds "!--"
    // has no event at all; so an A tag is known by its link, at the event after it. The link
    // is then exactly the one the search read.
    const auto CatchUp = [&](const TvxHTMLParser &Sender) {
        const TStringList &Links = Sender.Parsed.Hyperlinks;
        for (; Seen < Links.Count(); ++Seen) {
            Open.emplace();
            Open->Link = Links[Seen];
            Open->KeptBefore = Kept;
            Kept += IsResultLink(Links[Seen]) ? 1 : 0;
        }
    };
    TvxHTMLParser Parser;
    Parser.OnFoundTag = [&](TvxHTMLParser &Sender, const std::string &Tag) {
        CatchUp(Sender);
        if (!Open)
            return;
        if (IsTag(Tag, "H3") && Open->Heading == THeading::Before) {
            Open->Heading = THeading::Inside;
        } else if (IsTag(Tag, "/H3") && Open->Heading == THeading::Inside) {
            Open->Heading = THeading::After;
        } else if (IsTag(Tag, "/A")) {
            if (Open->Heading != THeading::Before) {
                TRankedResult &Result = Results.emplace_back();
                Result.Position = int(Results.size());
                Result.Title = PlainHeading(Open->Runs);
                Result.Link = std::move(Open->Link);
                Result.Reason = DropReason(Result.Link);
                if (Result.Reason == TDropReason::Kept)
                    Result.ListedRank = ListRank(Page, Open->KeptBefore);
            }
            Open.reset();
        }
    };
    Parser.OnFoundText = [&](TvxHTMLParser &Sender, const std::string &Text) {
        CatchUp(Sender);
        if (Open && Open->Heading == THeading::Inside)
            Open->Runs += Text;
    };
    Parser.HTML.SetText(BreaksOutsideTagsAsBlanks(Body));
    Parser.Parse();
    return Results;
}

struct TURLParts
{
    std::string Host; // lower-cased, without user and port
    std::string_view Path;
};

TURLParts SplitURL(std::string_view URL)
{
    const std::size_t Scheme = URL.find("://");
    const std::string_view Rest = Scheme == std::string_view::npos ? URL : URL.substr(Scheme + 3);
    const std::size_t AuthorityEnd = std::min(Rest.find_first_of("/?#"), Rest.size());
    std::string_view Host = Rest.substr(0, AuthorityEnd);
    if (const std::size_t User = Host.rfind('@'); User != std::string_view::npos)
        Host.remove_prefix(User + 1);
    Host = Host.substr(0, Host.find(':'));
    const std::string_view Path = Rest.substr(AuthorityEnd);
    return {LowerCase(Host), Path.substr(0, Path.find_first_of("?#"))};
}

// The marks of the engine's pages, as a browser writes them out.
constexpr std::string_view CaptchaForm = "id=\"captcha-form\"";
constexpr std::string_view ConsentMarks[] = {
    "action=\"https://consent.google.com/save\"", // the consent page's form
    "id=\"W0wltc\"",                              // the inline dialog's "Reject all"
    "id=\"L2AGLb\"",                              // and its "Accept all"
};
constexpr std::string_view NoResultsWords[] = {
    "did not match any documents",
    "aren't many great matches for your search",
};
constexpr std::string_view JavaScriptPath = "/httpservice/retry/enablejs";
constexpr std::string_view JavaScriptWords[] = {
    "Turn on JavaScript to keep searching",
    "Enable JavaScript to continue searching",
};

template <std::size_t N> bool HoldsAny(std::string_view Body, const std::string_view (&Marks)[N])
{
    return std::any_of(std::begin(Marks), std::end(Marks),
                       [Body](std::string_view Mark) { return Contains(Body, Mark); });
}

TPageVerdict VerdictOf(const TLoadedPage &Page, bool HasResults, int Kept)
{
    const TURLParts Final = SplitURL(Page.FinalURL);
    const std::string_view Body = Page.BodyHTML;
    const bool FoundNothing = !HasResults && HoldsAny(Body, NoResultsWords);
    if (Page.LoadFailed)
        return TPageVerdict::LoadFailed;
    if (Final.Path.starts_with("/sorry/") || Final.Host.starts_with("sorry.google.") ||
        Page.HTTPStatus == 429 || Contains(Body, CaptchaForm))
        return TPageVerdict::Captcha;
    if (Final.Host.starts_with("consent.google.") ||
        (HoldsAny(Body, ConsentMarks) && !HasResults && !FoundNothing))
        return TPageVerdict::ConsentWall;
    if (FoundNothing)
        return TPageVerdict::NoResults;
    if (!HasResults && (Final.Path.starts_with(JavaScriptPath) || HoldsAny(Body, JavaScriptWords)))
        return TPageVerdict::JavaScriptWall;
    if (HasResults && Kept == 0)
        return TPageVerdict::AllFiltered;
    if (Kept > 0)
        return TPageVerdict::Results;
    return TPageVerdict::NotAResultPage;
}

std::string Counted(int Count, std::string_view One, std::string_view Many)
{
    return std::to_string(Count) + " " + std::string(Count == 1 ? One : Many);
}

// Why none of the engine's results was kept, the largest share first: "9 are https://, 1
// points back to Google".
std::string DroppedShares(const std::vector<TRankedResult> &Results)
{
    struct TShare
    {
        TDropReason Reason;
        bool Secure; // the link begins with "https://"
        std::string_view One;
        std::string_view Many;
        int Count = 0;
    };
    TShare Shares[] = {
        {TDropReason::ContainsGoogle, false, "points back to Google", "point back to Google"},
        {TDropReason::NoHTTP, true, "is https://", "are https://"},
        {TDropReason::NoHTTP, false, "is not an http:// link", "are not http:// links"},
        {TDropReason::SearchLink, false, "is a search link", "are search links"},
        {TDropReason::NoHost, false, "is a relative link", "are relative links"},
    };
    for (const TRankedResult &Result : Results)
        for (TShare &Share : Shares)
            if (Share.Reason == Result.Reason &&
                (Share.Reason != TDropReason::NoHTTP ||
                 Share.Secure == Result.Link.starts_with("https://")))
                ++Share.Count;
    std::stable_sort(std::begin(Shares), std::end(Shares),
                     [](const TShare &A, const TShare &B) { return A.Count > B.Count; });
    std::string Text;
    for (const TShare &Share : Shares)
        if (Share.Count > 0)
            Text += (Text.empty() ? "" : ", ") + Counted(Share.Count, Share.One, Share.Many);
    return Text;
}

std::string ListedText(const TPageReport &Report)
{
    const int Listed = Report.ByReason[std::size_t(TDropReason::Kept)];
    const int Engine = int(Report.Results.size());
    std::string Text = Counted(Listed, "link", "links") + " listed; ";
    if (Engine == 0)
        return Text + "Google's own results cannot be told apart on this page.";
    const int Among = int(std::count_if(
        Report.Results.begin(), Report.Results.end(),
        [](const TRankedResult &Result) { return Result.Reason == TDropReason::Kept; }));
    const std::string Where = Engine == 1 ? std::string("Google's only result")
                                          : "among Google's " + std::to_string(Engine) + " results";
    if (Listed == 1)
        return Text + (Among == 1 ? "it is " : "it is not ") + Where + ".";
    if (Among == 0)
        return Text + "none of them is " + Where + ".";
    return Text + std::to_string(Among) + " of them " + (Among == 1 ? "is " : "are ") + Where + ".";
}

std::string TextOf(const TPageReport &Report, const TLoadedPage &Page)
{
    switch (Report.Verdict) {
    case TPageVerdict::LoadFailed: {
        std::string Why = Page.FailureReason;
        if (Why.empty() && Page.HTTPStatus != 0)
            Why = "HTTP " + std::to_string(Page.HTTPStatus);
        return "Google's result page did not load" + (Why.empty() ? "" : " (" + Why + ")") +
               "; check the connection and search again.";
    }
    case TPageVerdict::Captcha:
        return "Google shows its unusual-traffic check (CAPTCHA) instead of results.";
    case TPageVerdict::ConsentWall:
        return "Google asks for cookie consent before it shows results.";
    case TPageVerdict::NoResults:
        return "Google found no pages for these keywords.";
    case TPageVerdict::JavaScriptWall:
        return "Google asks for JavaScript instead of showing results; search again later.";
    case TPageVerdict::AllFiltered: {
        const int Engine = int(Report.Results.size());
        return "Google listed " + Counted(Engine, "result", "results") + "; " +
               (Engine == 1 ? "it is not" : "none is") +
               " listed here, because only plain http:// links are kept (" +
               DroppedShares(Report.Results) + ").";
    }
    case TPageVerdict::Results:
        return ListedText(Report);
    case TPageVerdict::NotAResultPage:
        break;
    }
    std::string Text = "The page that loaded is not a Google result page";
    if (Page.HTTPStatus != 0 && Page.HTTPStatus != 200)
        Text += " (HTTP " + std::to_string(Page.HTTPStatus) + ")";
    if (Report.Links == 0)
        return Text + ": it holds no links.";
    if (Report.Links == 1)
        return Text + ": its one link is not kept.";
    return Text + ": none of its " + std::to_string(Report.Links) + " links is kept.";
}

} // namespace

TPageReport ReportPage(const TLoadedPage &Page, const TStringList &Hyperlinks)
{
    TPageReport Report;
    Report.Page = Page.Page;
    Report.RequestedURL = Page.RequestedURL;
    Report.FinalURL = Page.FinalURL;
    Report.Links = Hyperlinks.Count();
    for (const std::string &Link : Hyperlinks)
        ++Report.ByReason[std::size_t(DropReason(Link))];
    Report.Results = EngineResults(Page.BodyHTML, Page.Page);
    Report.Verdict =
        VerdictOf(Page, !Report.Results.empty(), Report.ByReason[std::size_t(TDropReason::Kept)]);
    Report.Text = TextOf(Report, Page);
    return Report;
}
