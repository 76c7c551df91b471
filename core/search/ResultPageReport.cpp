#include "ResultPageReport.h"

#include "ResultLinks.h"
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

// A tag as the parser hands it over, without its "<" and ">": its name lower-cased, and whether
// it closes an element ("/div").
struct TTag
{
    std::string_view Text;
    std::string Name;
    bool Closing = false;
};

TTag ReadTag(std::string_view Text)
{
    TTag Tag{Text, {}, Text.starts_with('/')};
    const std::string_view Rest = Text.substr(Tag.Closing ? 1 : 0);
    const std::size_t End = std::min(Rest.find_first_of(" \t\n\r\f/"), Rest.size());
    Tag.Name = LowerCase(Rest.substr(0, End));
    return Tag;
}

// The value of the attribute Name (in any case) of Tag as written, without its quotes; empty
// for an attribute without a value, nothing when Tag has no such attribute. Unlike the
// parser's plain text search it reads the tag's attributes one by one, so that "role" is not
// found inside "data-role" or inside another attribute's value.
std::optional<std::string_view> AttributeOf(const TTag &Tag, std::string_view Name)
{
    const std::string_view Text = Tag.Text;
    std::size_t At = std::min(Text.find_first_of(" \t\n\r\f/"), Text.size());
    while (At < Text.size()) {
        while (At < Text.size() && (IsWhiteSpace(Text[At]) || Text[At] == '/'))
            ++At;
        const std::size_t NameStart = At;
        while (At < Text.size() && !IsWhiteSpace(Text[At]) && Text[At] != '=' && Text[At] != '/')
            ++At;
        const std::string_view AttributeName = Text.substr(NameStart, At - NameStart);
        while (At < Text.size() && IsWhiteSpace(Text[At]))
            ++At;
        std::string_view Value;
        if (At < Text.size() && Text[At] == '=') {
            ++At;
            while (At < Text.size() && IsWhiteSpace(Text[At]))
                ++At;
            if (At < Text.size() && (Text[At] == '"' || Text[At] == '\'')) {
                const std::size_t Close = std::min(Text.find(Text[At], At + 1), Text.size());
                Value = Text.substr(At + 1, Close - At - 1);
                At = Close + 1;
            } else {
                const std::size_t ValueStart = At;
                while (At < Text.size() && !IsWhiteSpace(Text[At]))
                    ++At;
                Value = Text.substr(ValueStart, At - ValueStart);
            }
        }
        if (!AttributeName.empty() && EqualsIgnoringCase(AttributeName, Name))
            return Value;
    }
    return std::nullopt;
}

bool AttributeIs(const TTag &Tag, std::string_view Name, std::string_view Value)
{
    const std::optional<std::string_view> Found = AttributeOf(Tag, Name);
    return Found && EqualsIgnoringCase(*Found, Value);
}

// A heading's text runs, joined, as plain text: the entities decoded, white space runs (a
// no-break space among them) as one blank, trimmed.
std::string PlainHeading(std::string_view Runs)
{
    const std::string Decoded = DecodeEntities(Runs);
    std::string Text;
    bool BlankDue = false;
    for (std::size_t At = 0; At < Decoded.size(); ++At) {
        const char C = Decoded[At];
        const bool NoBreakSpace = Decoded.compare(At, 2, "\xC2\xA0") == 0;
        if (IsWhiteSpace(C) || NoBreakSpace) {
            At += NoBreakSpace ? 1 : 0;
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

// The blocks that hold no organic result, each known by its custom element name or its id (or
// the ads' attribute), open around the tag being read. The parser knows no nesting, so each
// block counts the elements of its own name that open and close inside it, to find its end.
class TBlocks
{
public:
    void Read(const TTag &Tag)
    {
        for (TOpen &Open : FOpen)
            if (Open.Name == Tag.Name)
                Open.Depth += Tag.Closing ? -1 : 1;
        std::erase_if(FOpen, [](const TOpen &Open) { return Open.Depth <= 0; });
        if (Tag.Closing || Tag.Text.ends_with('/'))
            return;
        if (const std::optional<TResultKind> Kind = KindOf(Tag))
            FOpen.push_back({Tag.Name, *Kind, 1});
    }

    // Ad when an ad block is open, else Feature when a feature block is, else Organic.
    TResultKind Kind() const
    {
        TResultKind Kind = TResultKind::Organic;
        for (const TOpen &Open : FOpen)
            if (Open.Kind == TResultKind::Ad || Kind == TResultKind::Organic)
                Kind = Open.Kind;
        return Kind;
    }

private:
    struct TOpen
    {
        std::string Name;
        TResultKind Kind;
        int Depth;
    };

    // The marks of each kind of block: ids, an attribute that the block's element carries, or
    // the custom element names of the engine's carousels, sections and video lists.
    struct TMarks
    {
        TResultKind Kind;
        std::initializer_list<std::string_view> Ids;
        std::initializer_list<std::string_view> Attributes;
        std::initializer_list<std::string_view> Names;
    };

    static std::optional<TResultKind> KindOf(const TTag &Tag)
    {
        // The questions that people also ask (data-q) hold the results that answer them.
        static const TMarks Blocks[] = {
            {TResultKind::Ad, {"tads", "tadsb", "bottomads"}, {"data-text-ad"}, {}},
            {TResultKind::Feature,
             {"rhs"},
             {"data-q"},
             {"g-scrolling-carousel", "g-section-with-header", "video-voyager"}},
        };
        const std::optional<std::string_view> Id = AttributeOf(Tag, "id");
        for (const TMarks &Marks : Blocks)
            if ((Id && std::find(Marks.Ids.begin(), Marks.Ids.end(), *Id) != Marks.Ids.end()) ||
                std::any_of(Marks.Attributes.begin(), Marks.Attributes.end(),
                            [&Tag](std::string_view Name) { return AttributeOf(Tag, Name); }) ||
                std::find(Marks.Names.begin(), Marks.Names.end(), Tag.Name) != Marks.Names.end())
                return Marks.Kind;
        return std::nullopt;
    }

    std::vector<TOpen> FOpen;
};

// How a page writes its result headings: which element is the heading, and whether it lies
// inside the link or the link inside it.
struct THeadingKind
{
    bool Role = false;   // an element with role="heading" aria-level="3", else an H3
    bool Around = false; // the link lies inside the heading (older pages)

    friend bool operator==(const THeadingKind &, const THeadingKind &) = default;
};

std::optional<bool> HeadingRoleOf(const TTag &Tag)
{
    if (Tag.Closing)
        return std::nullopt;
    if (Tag.Name == "h3")
        return false;
    if (AttributeIs(Tag, "role", "heading") && AttributeIs(Tag, "aria-level", "3"))
        return true;
    return std::nullopt;
}

// An open heading element: its name and how many elements of that name are open inside it.
struct THeading
{
    std::string Name;
    bool Role = false;
    int Depth = 1;

    // Reads a tag inside the heading; true when it closes the heading.
    bool Ends(const TTag &Tag)
    {
        if (Tag.Name == Name)
            Depth += Tag.Closing ? -1 : 1;
        return Depth <= 0;
    }
};

// An A tag that holds, or lies in, a heading, read to its end.
struct TCandidate
{
    std::string Link;
    std::string Title;
    int KeptBefore = 0;
    TResultKind Block = TResultKind::Organic;
    THeadingKind Heading;
    bool Followable = true; // it has a link, is no button and leads outside the engine's search
};

// Every A tag with its heading, in page order. An A tag is known by its link, which the parser
// appends after the tag's event (and a tag that holds "!--" has no event at all); so an A tag
// is taken at the event after it, and its link is exactly the one the search read. Script and
// style are skipped: their text is not markup, though the parser reads tags in it.
struct TCandidates
{
    std::vector<TCandidate> Found;
    std::vector<TResultKind> KeptPlaces;
};

TCandidates ReadCandidates(std::string_view Body)
{
    enum class TState
    {
        Before,
        Inside,
        After
    };
    struct TOpenLink
    {
        TCandidate Candidate;
        bool Button = false;
        bool HasHref = true;
        TState State = TState::Before;
        std::optional<THeading> Heading; // the heading inside the link, while it is open
        std::string Runs;
    };
    struct TPendingTag
    {
        std::string Text;
        TResultKind Block;
    };
    TCandidates Read;
    TBlocks Blocks;
    std::optional<TOpenLink> Open;
    std::optional<THeading> Around; // a heading open outside any link
    std::optional<TPendingTag> Pending;
    std::string Skipping; // the element whose text is skipped, "script" or "style"
    int Seen = 0;         // entries of the parser's Hyperlinks looked at
    int Kept = 0;         // how many of them the filter keeps

    const auto Finish = [&] {
        if (Open && Open->State != TState::Before) {
            TCandidate &Candidate = Open->Candidate;
            Candidate.Title = PlainHeading(Open->Runs);
            const std::string Target = LinkTarget(Candidate.Link);
            Candidate.Followable = Candidate.Followable && Open->HasHref && !Open->Button &&
                                   !Target.starts_with('#') && !IsEngineSearch(Target);
            Read.Found.push_back(std::move(Candidate));
        }
        Open.reset();
    };
    const auto CatchUp = [&](const TvxHTMLParser &Sender) {
        const TStringList &Links = Sender.Parsed.Hyperlinks;
        for (; Seen < Links.Count(); ++Seen) {
            const TResultKind Block = Pending ? Pending->Block : Blocks.Kind();
            if (IsResultLink(Links[Seen]))
                Read.KeptPlaces.push_back(Block);
            const int KeptBefore = Kept;
            Kept += IsResultLink(Links[Seen]) ? 1 : 0;
            if (!Skipping.empty())
                continue;
            Finish();
            Open.emplace();
            Open->Candidate.Link = Links[Seen];
            Open->Candidate.KeptBefore = KeptBefore;
            Open->Candidate.Block = Block;
            if (Pending) {
                const TTag Tag = ReadTag(Pending->Text);
                const std::optional<std::string_view> Href = AttributeOf(Tag, "href");
                Open->HasHref = Href && !Href->empty();
                Open->Button = AttributeIs(Tag, "role", "button");
            } else {
                Open->HasHref = !Links[Seen].empty();
            }
            Pending.reset();
            if (Around) {
                Open->State = TState::Inside;
                Open->Candidate.Heading = {Around->Role, true};
            }
        }
    };
    TvxHTMLParser Parser;
    Parser.OnFoundTag = [&](TvxHTMLParser &Sender, const std::string &Text) {
        CatchUp(Sender);
        const TTag Tag = ReadTag(Text);
        if (!Skipping.empty()) {
            if (Tag.Closing && Tag.Name == Skipping)
                Skipping.clear();
            return;
        }
        if (!Tag.Closing && (Tag.Name == "script" || Tag.Name == "style")) {
            Skipping = Tag.Name;
            return;
        }
        Blocks.Read(Tag);
        if (Tag.Name == "a") {
            if (Tag.Closing)
                Finish();
            else if (Text.size() == 1 || Text[1] == ' ') // an A tag whose link the parser reads
                Pending = TPendingTag{Text, Blocks.Kind()};
            return;
        }
        // A line break or a block inside a heading parts its words, as a browser shows them.
        if (Open && Open->State == TState::Inside &&
            (Tag.Name == "br" || Tag.Name == "div" || Tag.Name == "p"))
            Open->Runs += ' ';
        if (Around && Around->Ends(Tag)) {
            Around.reset();
            if (Open && Open->Candidate.Heading.Around)
                Open->State = TState::After;
        }
        if (Open && Open->Heading && Open->Heading->Ends(Tag)) {
            Open->Heading.reset();
            Open->State = TState::After;
        }
        const std::optional<bool> Role = HeadingRoleOf(Tag);
        if (!Role)
            return;
        if (Open && Open->State == TState::Before) {
            Open->State = TState::Inside;
            Open->Heading = THeading{Tag.Name, *Role};
            Open->Candidate.Heading = {*Role, false};
        } else if (!Open && !Around) {
            Around = THeading{Tag.Name, *Role};
        }
    };
    Parser.OnFoundText = [&](TvxHTMLParser &Sender, const std::string &Text) {
        CatchUp(Sender);
        if (Skipping.empty() && Open && Open->State == TState::Inside)
            Open->Runs += Text;
    };
    Parser.HTML.SetText(BreaksOutsideTagsAsBlanks(Body));
    Parser.Parse();
    CatchUp(Parser);
    return Read;
}

// The heading kind of the page's results: the one that most links outside the ad and feature
// blocks use. Desktop pages head their organic results with H3 and their blocks of videos and
// stories with role="heading"; mobile and tablet pages head everything with role="heading" and
// keep a stray H3 or two; older pages put the link inside the H3 and their sitelinks the same
// way beside results whose H3 lies in the link. A page's own majority tells its results from
// the rest however its layout changes.
THeadingKind ResultHeadingKind(const std::vector<TCandidate> &Candidates)
{
    const auto Votes = [&Candidates](const THeadingKind &Kind, bool OrganicOnly) {
        return std::count_if(Candidates.begin(), Candidates.end(), [&](const TCandidate &C) {
            return C.Followable && C.Heading == Kind &&
                   (!OrganicOnly ||
                    (C.Block == TResultKind::Organic && !IsAdRedirect(LinkTarget(C.Link))));
        });
    };
    constexpr THeadingKind Kinds[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const bool OrganicOnly : {true, false}) {
        const THeadingKind *Best = std::max_element(
            std::begin(Kinds), std::end(Kinds), [&](const THeadingKind &A, const THeadingKind &B) {
                return Votes(A, OrganicOnly) < Votes(B, OrganicOnly);
            });
        if (Votes(*Best, OrganicOnly) > 0)
            return *Best;
    }
    return Kinds[0];
}

// The engine's results: the followable candidates of the page's heading kind, and those of any
// kind inside its ad and feature blocks, which head their entries as they please.
void ReadResults(std::string_view Body, int Page, TPageReport &Report)
{
    TCandidates Read = ReadCandidates(Body);
    Report.KeptPlaces = std::move(Read.KeptPlaces);
    const THeadingKind Kind = ResultHeadingKind(Read.Found);
    for (TCandidate &Candidate : Read.Found) {
        if (!Candidate.Followable)
            continue;
        std::string Target = LinkTarget(Candidate.Link);
        const TResultKind ResultKind = IsAdRedirect(Target) ? TResultKind::Ad : Candidate.Block;
        if (ResultKind == TResultKind::Organic && !(Candidate.Heading == Kind))
            continue;
        TRankedResult &Result = Report.Results.emplace_back();
        Result.Kind = ResultKind;
        switch (ResultKind) {
        case TResultKind::Organic:
            Result.Position = ++Report.Organic;
            break;
        case TResultKind::Ad:
            ++Report.Ads;
            break;
        case TResultKind::Feature:
            ++Report.Features;
            break;
        }
        Result.Title = std::move(Candidate.Title);
        Result.Link = std::move(Candidate.Link);
        Result.Domain = SplitURL(Target).Host;
        Result.Target = std::move(Target);
        Result.Reason = DropReason(Result.Link);
        if (Result.Reason == TDropReason::Kept)
            Result.ListedRank = ListRank(Page, Candidate.KeptBefore);
    }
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
    "Enable JavaScript and cookies to continue",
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

// Why none of the engine's organic results was kept, the largest share first: "9 are
// https://, 1 points back to Google".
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
            if (Result.Kind == TResultKind::Organic && Share.Reason == Result.Reason &&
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

// What the engine listed: "10 results", "10 results and 3 ads".
std::string EngineListed(const TPageReport &Report)
{
    return "Google listed " + Counted(Report.Organic, "result", "results") +
           (Report.Ads == 0 ? "" : " and " + Counted(Report.Ads, "ad", "ads"));
}

std::string ListedText(const TPageReport &Report)
{
    const int Listed = Report.ByReason[std::size_t(TDropReason::Kept)];
    if (Report.Organic == 0)
        return Counted(Listed, "link", "links") +
               " listed; Google's own results cannot be told apart on this page.";
    const int Among = int(std::count_if(
        Report.Results.begin(), Report.Results.end(), [](const TRankedResult &Result) {
            return Result.Kind == TResultKind::Organic && Result.Reason == TDropReason::Kept;
        }));
    std::string Text = EngineListed(Report) + "; ";
    if (Listed == 1)
        return Text + "the one link listed here is " + (Among == 1 ? "" : "not ") +
               (Report.Organic == 1 ? "that result." : "one of them.");
    const std::string Links = std::to_string(Listed) + " links listed here";
    if (Among == 0)
        return Text + "none of the " + Links + " is " +
               (Report.Organic == 1 ? "that result." : "one of them.");
    if (Among == Listed)
        return Text + "all " + Links + " are among them.";
    return Text + std::to_string(Among) + " of the " + Links + " " + (Among == 1 ? "is " : "are ") +
           (Report.Organic == 1 ? "that result." : "among them.");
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
        return EngineListed(Report) + "; " +
               (Report.Ads == 0
                    ? (Report.Organic == 1 ? "it is not" : "none is")
                    : (Report.Organic == 1 ? "the result is not" : "none of the results is")) +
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
    ReadResults(Page.BodyHTML, Page.Page, Report);
    Report.Verdict =
        VerdictOf(Page, Report.Organic > 0, Report.ByReason[std::size_t(TDropReason::Kept)]);
    Report.Text = TextOf(Report, Page);
    return Report;
}
