/*
 * Checks ReportPage, which turns a loaded result page and the hyperlinks the HTML parser found in
 * it into several things: a verdict, a sentence for the user, the count of links for each drop
 * reason, and ranked results with their kinds, titles, targets and domains. Reported parses each
 * page as the search does and calls ReportPage. It then cross-checks the link counts, each
 * result's drop reason and its listed rank against LiteralReason, a plain copy of the search's
 * four filter rules. Hand-made page shapes built from small string helpers, and pages from the
 * fixture, feed table-driven cases that compare verdicts, texts and results exactly.
 */
#include "ResultPageReport.h"

#include "FixtureSearchPages.h"
#include "vxHTMLParser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Indexed by int(TPageVerdict), so the order must follow the enum's values for the failure
// messages to name the right verdicts.
const char *const VerdictNames[] = {"Results", "AllFiltered",    "NoResults",  "ConsentWall",
                                    "Captcha", "JavaScriptWall", "LoadFailed", "NotAResultPage"};

// The search's filter, written out again from its four rules: the first failed names the
// reason.
TDropReason LiteralReason(const std::string &Link)
{
    if (Link.find("google") != std::string::npos)
        return TDropReason::ContainsGoogle;
    if (Link.find("http://") == std::string::npos)
        return TDropReason::NoHTTP;
    if (Link.find("search?q=") != std::string::npos)
        return TDropReason::SearchLink;
    const std::size_t Slash = Link.find('/');
    if (Slash == std::string::npos || Slash == 0)
        return TDropReason::NoHost;
    return TDropReason::Kept;
}

// The page parsed as the search parses it, and reported; the counts, the results' reasons and
// their ranks checked against the literal filter on the way.
TPageReport Reported(const TLoadedPage &Page)
{
    // The search's own parser is used, so Links is exactly the list the search filters.
    TvxHTMLParser Parser;
    Parser.HTML.SetText(Page.BodyHTML);
    Parser.Parse();
    const TStringList &Links = Parser.Parsed.Hyperlinks;
    const TPageReport Report = ReportPage(Page, Links);

    // Counts for each reason, indexed by the enum's value, to compare with the report's own tally.
    std::array<int, DropReasonCount> ByReason{};
    std::vector<std::string> Kept;
    for (const std::string &Link : Links) {
        ++ByReason[std::size_t(LiteralReason(Link))];
        // Kept holds the surviving links in page order, the order in which their ranks are given
        // out.
        if (LiteralReason(Link) == TDropReason::Kept)
            Kept.push_back(Link);
    }
    EXPECT_EQ(Report.Links, Links.Count());
    EXPECT_EQ(Report.ByReason, ByReason);
    // The search lists page 1 from rank 1 and any later page from rank 11.
    const int FirstRank = Page.Page == 1 ? 1 : 11;
    int Organic = 0;
    for (std::size_t I = 0; I < Report.Results.size(); ++I) {
        const TRankedResult &Result = Report.Results[I];
        SCOPED_TRACE(Result.Link);
        // Organic results are numbered 1, 2, 3 in report order; every other kind has position 0.
        EXPECT_EQ(Result.Position, Result.Kind == TResultKind::Organic ? ++Organic : 0);
        EXPECT_EQ(Result.Reason, LiteralReason(Result.Link));
        if (Result.Reason != TDropReason::Kept) {
            // A dropped result is not listed, so its rank is 0.
            EXPECT_EQ(Result.ListedRank, 0);
            continue;
        }
        // A kept result's rank points back into Kept. On page 2, rank 12 is index 1, the second
        // kept link, which must be this result's own link.
        const int Index = Result.ListedRank - FirstRank;
        if (Index >= 0 && Index < int(Kept.size()))
            EXPECT_EQ(Kept[std::size_t(Index)], Result.Link);
        else
            ADD_FAILURE() << "rank " << Result.ListedRank << " of " << Kept.size() << " kept";
    }
    return Report;
}

// Every page claims the same requested search; only the final URL, the status and the body vary
// between cases.
TLoadedPage Loaded(std::string FinalURL, std::string Body, int Status = 200)
{
    TLoadedPage Page;
    Page.RequestedURL = "http://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=fixture";
    Page.FinalURL = std::move(FinalURL);
    Page.HTTPStatus = Status;
    Page.BodyHTML = std::move(Body);
    return Page;
}

// The default final URL is the engine's search page, so in most cases the verdict must come from
// the body and the status alone.
const std::string Search = "https://www.google.com/search?q=fixture&hl=en";

// One of the engine's results as it lays them out: the heading inside the link.
std::string Result(const std::string &Link, const std::string &Heading)
{
    // The heading sits inside the link, after a line break and before the cite, so the title must
    // be read from within the anchor.
    return "<div class=\"r\"><a href=\"" + Link + "\" data-x=\"1\"><br><h3 class=\"h\">" + Heading +
           "</h3><div><cite>" + Link + "</cite></div></a><span>snippet</span></div>\n";
}

// What every engine page holds beside its results, none of which the filter keeps.
const std::string EngineLinks =
    "<a href=\"https://www.google.com/webhp?hl=en\">Home</a>\n"
    "<a href=\"/search?q=fixture&amp;tbm=isch\">Images</a>\n"
    "<a href=\"http://www.google.com/search?q=fixture+more\">More</a>\n"
    "<a href=\"/search?q=fixture&amp;start=10&amp;sa=N\">Next</a>\n"
    "<noscript><a href=\"/httpservice/retry/enablejs?sei=t1\">no scripts</a></noscript>\n";

// A dialog with reject and accept forms. On its own it makes a consent wall, but results or a
// no-results notice after it decide the verdict instead.
const std::string InlineConsent =
    "<div role=\"dialog\"><form action=\"/consent/reject\" method=\"POST\"><button "
    "id=\"W0wltc\">Reject all</button></form><form action=\"/consent/accept\" "
    "method=\"POST\"><button id=\"L2AGLb\">Accept all</button></form></div>\n";

const std::string NothingFound = "<p>Your search - <b>qqx</b> - did not match any documents.</p>\n";

// A result page of three results, two of them kept, with an ad before them and a
// knowledge-panel source after them, both kept and neither a result.
const std::string MixedResults =
    EngineLinks +
    "<div class=\"ad\"><a href=\"http://shop.example/landing?src=ad\"><span>Ad"
    "</span> Buy fixtures</a></div>\n" +
    Result("http://one.example/a.html", "One") + Result("https://two.example/", "Two") +
    Result("http://three.example/c.html", "Three") +
    "<div class=\"panel\"><a href=\"http://encyclopedia.example/wiki/Fixture\">Encyclopedia"
    "</a></div>\n";

struct TExpected
{
    std::string Title;
    std::string Link;
    int ListedRank;
};

// ResultCount is checked in every case; the titles, links and ranks are checked only when Results
// is given.
struct TCase
{
    const char *Name;
    TLoadedPage Page;
    TPageVerdict Verdict;
    std::size_t ResultCount;
    std::string Text;
    std::vector<TExpected> Results = {}; // checked when given
};

// The page is marked failed yet holds a result in its body: the verdict comes from the flag, and
// the result is still counted.
TLoadedPage Failed(std::string Reason, int Status)
{
    TLoadedPage Page = Loaded(Search, Result("http://one.example/", "One"), Status);
    Page.LoadFailed = true;
    Page.FailureReason = std::move(Reason);
    return Page;
}

TLoadedPage OnPage2(TLoadedPage Page)
{
    Page.Page = 2;
    return Page;
}

std::vector<TCase> Cases()
{
    // MixedResults has three results and four kept links: the ad, One, Three and the panel's link.
    // One and Three are among the results, while Two is https and dropped.
    const std::string Listed4 =
        "Google listed 3 results; 2 of the 4 links listed here are among them.";
    // Captchas are found by path, host, status 429 or form, and consent walls by host, form or a
    // dialog alone. Words such as "unusual traffic" or "did not match any documents" count for
    // nothing beside a result. A heading loses its tags, collapses whitespace and &nbsp; to single
    // spaces, and decodes the basic entities once, so &amp;lt; ends as &lt; and &eacute; stays. An
    // open heading ends with its link. An unquoted href runs on across the line break, and "<a"
    // followed by a line break is not a link tag.
    return {
        {"failed load with the loader's reason", Failed("Connection refused", 0),
         TPageVerdict::LoadFailed, 1,
         "Google's result page did not load (Connection refused); check the connection and "
         "search again."},
        {"failed load with a status only", Failed("", 502), TPageVerdict::LoadFailed, 1,
         "Google's result page did not load (HTTP 502); check the connection and search "
         "again."},
        {"captcha by its path",
         Loaded("https://www.google.com/sorry/index?continue=x", "<p>Unusual traffic.</p>"),
         TPageVerdict::Captcha, 0,
         "Google shows its unusual-traffic check (CAPTCHA) instead of results."},
        {"captcha by its host", Loaded("https://sorry.google.de/check", "<p>Wait.</p>"),
         TPageVerdict::Captcha, 0,
         "Google shows its unusual-traffic check (CAPTCHA) instead of results."},
        {"captcha by status 429", Loaded(Search, "<p>Too many.</p>", 429), TPageVerdict::Captcha, 0,
         "Google shows its unusual-traffic check (CAPTCHA) instead of results."},
        {"captcha by its form", Loaded(Search, FixtureCaptchaPage()), TPageVerdict::Captcha, 0,
         "Google shows its unusual-traffic check (CAPTCHA) instead of results."},
        {"the words unusual traffic on a result page",
         Loaded(Search, Result("http://traffic.example/", "Unusual traffic explained") +
                            "<p>Our systems have detected unusual traffic</p>"),
         TPageVerdict::Results, 1,
         "Google listed 1 result; the one link listed here is that result."},
        {"consent by its host",
         Loaded("https://consent.google.com/ml?continue=x",
                "<h1>Before you go on</h1><a href=\"http://consent.example/why\">Why</a>"),
         TPageVerdict::ConsentWall, 0, "Google asks for cookie consent before it shows results."},
        {"consent form on the search host",
         Loaded(Search, "<form action=\"https://consent.google.com/save\" method=\"POST\">"
                        "<input type=\"hidden\" name=\"set_eom\" value=\"true\"></form>"),
         TPageVerdict::ConsentWall, 0, "Google asks for cookie consent before it shows results."},
        {"inline consent dialog", Loaded(Search, FixtureConsentPage("/search?q=fixture")),
         TPageVerdict::ConsentWall, 0, "Google asks for cookie consent before it shows results."},
        {"inline consent dialog over results", Loaded(Search, InlineConsent + MixedResults),
         TPageVerdict::Results, 3, Listed4},
        {"inline consent dialog over a no-results page",
         Loaded(Search, InlineConsent + EngineLinks + NothingFound), TPageVerdict::NoResults, 0,
         "Google found no pages for these keywords."},
        {"no results beside the noscript link", Loaded(Search, FixtureNoResultsPage()),
         TPageVerdict::NoResults, 0, "Google found no pages for these keywords."},
        {"few great matches",
         Loaded(Search, EngineLinks + "<p>It seems there aren't many great matches for your "
                                      "search</p>"),
         TPageVerdict::NoResults, 0, "Google found no pages for these keywords."},
        {"a result that quotes the no-results words",
         Loaded(Search, Result("http://quotes.example/", "did not match any documents")),
         TPageVerdict::Results, 1,
         "Google listed 1 result; the one link listed here is that result."},
        {"JavaScript page by its path",
         Loaded("https://www.google.com/httpservice/retry/enablejs?sei=x", "<p>Scripts.</p>"),
         TPageVerdict::JavaScriptWall, 0,
         "Google asks for JavaScript instead of showing results; search again later."},
        {"JavaScript page by its words", Loaded(Search, FixtureJavaScriptPage()),
         TPageVerdict::JavaScriptWall, 0,
         "Google asks for JavaScript instead of showing results; search again later."},
        {"JavaScript words of the other kind",
         Loaded(Search, "<div>Enable JavaScript to continue searching</div>"),
         TPageVerdict::JavaScriptWall, 0,
         "Google asks for JavaScript instead of showing results; search again later."},
        {"JavaScript words with cookies",
         Loaded(Search, "<h1>Enable JavaScript and cookies to continue</h1>" + EngineLinks),
         TPageVerdict::JavaScriptWall, 0,
         "Google asks for JavaScript instead of showing results; search again later."},
        {"all results https", Loaded(Search, FixtureSecureResultPage()), TPageVerdict::AllFiltered,
         FixtureSecureResultCount,
         "Google listed 10 results; none is listed here, because only plain http:// links are "
         "kept (9 are https://, 1 points back to Google)."},
        {"one result, dropped for want of a host",
         Loaded(Search, EngineLinks + Result("/url?q=http://one.example/", "One")),
         TPageVerdict::AllFiltered, 1,
         "Google listed 1 result; it is not listed here, because only plain http:// links are "
         "kept (1 is a relative link)."},
        {"results of every reason",
         Loaded(Search,
                Result("http://a.example/search?q=x", "A") + Result("ftp://b.example/", "B") +
                    Result("/url?q=http://c.example/", "C") + Result("https://d.example/", "D") +
                    Result("/url?q=http://e.example/", "E")),
         TPageVerdict::AllFiltered, 5,
         "Google listed 5 results; none is listed here, because only plain http:// links are "
         "kept (2 are relative links, 1 is https://, 1 is not an http:// link, 1 is a search "
         "link)."},
        {"an ad and a panel source kept beside the results on page 2",
         OnPage2(Loaded(Search, MixedResults)),
         TPageVerdict::Results,
         3,
         Listed4,
         {{"One", "http://one.example/a.html", 12},
          {"Two", "https://two.example/", 0},
          {"Three", "http://three.example/c.html", 13}}},
        {"a heading with markup, entities and a line break",
         Loaded(Search, "<a href=\"http://x.example/\"><h3 class=\"t\">\n  C&amp;A <b>fast</b>"
                        "&nbsp;&nbsp;\n&lt;guide&gt; &quot;q&quot; it&#39;s&nbsp;caf\xc3\xa9"
                        "\r\nnow &eacute; &amp;lt; </h3>not the heading<h3>nor this</h3></a>"),
         TPageVerdict::Results,
         1,
         "Google listed 1 result; the one link listed here is that result.",
         {{"C&A fast <guide> \"q\" it's caf\xc3\xa9 now &eacute; &lt;", "http://x.example/", 1}}},
        {"a heading in lines and blocks",
         Loaded(Search, "<a href=\"http://x.example/\"><div role=\"heading\" aria-level=\"3\">"
                        "Line <b>one</b><br>two<div>three</div><p>four</p></div></a>"),
         TPageVerdict::Results,
         1,
         "Google listed 1 result; the one link listed here is that result.",
         {{"Line one two three four", "http://x.example/", 1}}},
        {"a heading left open ends at the link's end",
         Loaded(Search, "<a href=\"http://x.example/\"><h3>Open <i>heading</a> after"),
         TPageVerdict::Results,
         1,
         "Google listed 1 result; the one link listed here is that result.",
         {{"Open heading", "http://x.example/", 1}}},
        {"a link's tag read across lines as the search reads it",
         Loaded(Search, "<a href=http://y.example/p\nclass=r><h3>Y</h3></a>\n"
                        "<a\nhref=\"http://z.example/\"><h3>Not a link tag</h3></a>"),
         TPageVerdict::Results,
         1,
         "Google listed 1 result; the one link listed here is that result.",
         {{"Y", "http://y.example/pclass=r", 1}}},
        {"a kept link whose tag holds a comment mark, then a result",
         Loaded(Search, "<a href=\"http://m.example/#!--\">mark</a>" +
                            Result("http://n.example/", "N") +
                            Result("http://m.example/#!--", "M")),
         TPageVerdict::Results,
         2,
         "Google listed 2 results; 2 of the 3 links listed here are among them.",
         {{"N", "http://n.example/", 2}, {"M", "http://m.example/#!--", 3}}},
        {"the same link before its result",
         Loaded(Search, "<a href=\"http://d.example/\">ad</a>" + Result("http://d.example/", "D")),
         TPageVerdict::Results,
         1,
         "Google listed 1 result; 1 of the 2 links listed here is that result.",
         {{"D", "http://d.example/", 2}}},
        {"an old page: the link inside the heading",
         Loaded(Search, "<h3><a href=\"http://old.example/\">Old</a></h3>"),
         TPageVerdict::Results,
         1,
         "Google listed 1 result; the one link listed here is that result.",
         {{"Old", "http://old.example/", 1}}},
        {"links without a result heading",
         Loaded(Search, EngineLinks + "<a href=\"http://plain.example/\">Plain</a>"),
         TPageVerdict::Results, 0,
         "1 link listed; Google's own results cannot be told apart on this page."},
        {"kept links, none of them a result",
         Loaded(Search, Result("https://r.example/", "R") + "<a href=\"http://s.example/\">s</a>"
                                                            "<a href=\"http://t.example/\">t</a>"),
         TPageVerdict::Results, 1,
         "Google listed 1 result; none of the 2 links listed here is that result."},
        {"not a result page", Loaded("http://portal.example/", "<p>Hello</p><a href='/x'>x</a>"),
         TPageVerdict::NotAResultPage, 0,
         "The page that loaded is not a Google result page: its one link is not kept."},
        {"an error page without links", Loaded(Search, "<p>Service unavailable</p>", 503),
         TPageVerdict::NotAResultPage, 0,
         "The page that loaded is not a Google result page (HTTP 503): it holds no links."},
        {"an empty body", Loaded(Search, ""), TPageVerdict::NotAResultPage, 0,
         "The page that loaded is not a Google result page: it holds no links."},
    };
}

// Each case goes through Reported, so the filter cross-checks run for every case as well.
TEST(SearchReport, EveryKindOfPage)
{
    for (const TCase &C : Cases()) {
        SCOPED_TRACE(C.Name);
        const TPageReport Report = Reported(C.Page);
        // VerdictNames turns both verdicts into names for the message.
        EXPECT_EQ(int(Report.Verdict), int(C.Verdict))
            << VerdictNames[int(Report.Verdict)] << ", expected " << VerdictNames[int(C.Verdict)];
        EXPECT_EQ(Report.Results.size(), C.ResultCount);
        EXPECT_EQ(Report.Text, C.Text);
        // The page number and the final URL pass through to the report unchanged.
        EXPECT_EQ(Report.Page, C.Page.Page);
        EXPECT_EQ(Report.FinalURL, C.Page.FinalURL);
        if (C.Results.empty())
            continue;
        // A size mismatch ends the test here, since the loop below indexes both lists with the
        // same I.
        ASSERT_EQ(Report.Results.size(), C.Results.size());
        for (std::size_t I = 0; I < C.Results.size(); ++I) {
            EXPECT_EQ(Report.Results[I].Title, C.Results[I].Title);
            EXPECT_EQ(Report.Results[I].Link, C.Results[I].Link);
            // A link kept twice is ranked at its place as a result: in "the same link before its
            // result", D is rank 2, after rank 1 of the bare link in front of it.
            EXPECT_EQ(Report.Results[I].ListedRank, C.Results[I].ListedRank);
        }
    }
}

// The layouts of today's result pages, hand-made in their shapes: what each result is, where it
// ranks among the organic ones and where it leads.
struct TShapeResult
{
    TResultKind Kind;
    // The rank among organic results, counted from 1; 0 for every other kind.
    int Position;
    std::string Title;
    std::string Target;
    // The target's host, lower-cased and without its port, as "Two.Example:8080" becoming
    // "two.example"; empty for a relative target.
    std::string Domain;
};

struct TShape
{
    const char *Name;
    std::string Body;
    std::vector<TShapeResult> Results;
    std::string Text;
    // The kind of place where each kept link stands, in page order, whether or not that link is
    // itself a result.
    std::vector<TResultKind> KeptPlaces;
};

// A desktop page: an ad block whose ad heads itself with role="heading", organic results with
// their H3 inside the link, top stories and a video block between them, "Images for ...", a
// question whose answer is a result, a list of videos, the "More results" button, a hidden
// control without a link, the panel beside the results with a carousel, and the ads at the
// bottom.
const std::string DesktopPage =
    EngineLinks +
    "<div id=\"tads\"><div data-text-ad=\"1\"><a href=\"https://www.shop.example/pizza?g=1\" "
    "data-rw=\"/aclk?sa=l&amp;ai=x\"><div role=\"heading\" aria-level=\"3\"><span>Pizza "
    "delivered</span></div></a></div></div>\n"
    "<div id=\"rso\"><div><a href=\"http://one.example/a.html\" data-role=\"heading\"><br><h3>One"
    "</h3><div><cite>one.example</cite></div></a></div>\n"
    "<g-section-with-header><div role=\"heading\" aria-level=\"2\">Top stories</div>"
    "<g-scrolling-carousel><div><a href=\"https://news.example/story\"><div role=\"heading\" "
    "aria-level=\"3\">A story</div></a></div></g-scrolling-carousel></g-section-with-header>\n"
    "<div><a href=\"https://Two.Example:8080/b?x=1&amp;y=2\"><h3 class=\"t\">Two &amp; more"
    "</h3></a></div>\n"
    "<div><a href=\"https://video.example/watch?v=1\"><div role=\"heading\" aria-level=\"3\">"
    "A video</div></a></div>\n"
    "<div><a href=\"/search?q=pizza&amp;tbm=isch\"><h3>Images for pizza</h3></a></div>\n"
    "<div><a href=\"http://three.example/\"><h3>Three</h3></a></div>\n"
    "<div data-q=\"Is pizza round?\"><div role=\"heading\" aria-level=\"3\">Is pizza round?"
    "</div><div><a href=\"https://answer.example/round\"><h3>Round pizza</h3></a></div></div>\n"
    "<video-voyager><a href=\"https://video.example/v2\"><h3>A listed video</h3></a>"
    "</video-voyager>\n"
    "<a role=\"button\" href=\"/search?q=pizza&amp;start=10\"><h3>More results</h3></a>\n"
    "<a jsname=\"x\" style=\"display:none\"><h3>Try again</h3></a></div>\n"
    "<div id=\"rhs\"><div><a href=\"http://wiki.example/Pizza\">Encyclopedia</a></div>"
    "<g-scrolling-carousel><a href=\"https://www.google.com/search?q=margherita\"><div "
    "role=\"heading\" aria-level=\"3\">Margherita</div></a></g-scrolling-carousel>"
    "<a href=\"http://wiki.example/Pizza\"><h3>Pizza - Encyclopedia</h3></a></div>\n"
    "<div id=\"bottomads\"><div><a href=\"https://www.googleadservices.com/pagead/aclk?sa=L"
    "&amp;ai=y\"><div role=\"heading\" aria-level=\"3\">Bottom ad</div></a></div></div>\n";

// A mobile page: everything headed by role="heading", and a stray H3.
const std::string MobilePage =
    EngineLinks +
    "<div><a href=\"https://m1.example/\"><div role=\"heading\" aria-level=\"3\"><div>Mobile "
    "one</div></div><span>m1.example</span></a></div>\n"
    "<div><a class=\"c\" href=\"http://m2.example/p\"><div aria-level=\"3\" class=\"h\" "
    "role=\"heading\"><div>Mobile <b>two</b></div> part</div><div>snippet</div></a></div>\n"
    "<div><a href=\"https://m3.example/\"><h3>Stray heading</h3></a></div>\n"
    "<div><a href=\"https://m4.example/\"><div data-role=\"heading\" aria-level=\"3\">No "
    "heading</div></a></div>\n"
    "<div><a href=\"https://m5.example/\"><div role=\"heading\" aria-level=\"2\">Level two</div>"
    "</a></div>\n"
    "<g-scrolling-carousel><a href=\"https://m6.example/v\"><div role=\"heading\" "
    "aria-level=\"3\">Video</div></a></g-scrolling-carousel>\n"
    "<div><a href=\"http://m7.example/\"><div role=\"heading\" aria-level=\"3\">Mobile three"
    "</div></a></div>\n"
    "<script>if (a<b && c>d) { x = '<div id=\"rhs\">'; }</script>\n";

// A page without JavaScript: every result wrapped in the engine's redirect.
const std::string NoScriptPage =
    EngineLinks +
    "<div><a href=\"/url?q=https://nj1.example/path%3Fa%3D1%26b%3D2&amp;sa=U&amp;ved=2ah&amp;"
    "usg=AOv\"><h3><div>No script one</div></h3><div>nj1.example &#8250; path</div></a></div>\n"
    "<div><a href=\"/url?q=http://nj2.example/&amp;sa=U&amp;ved=x\"><h3><div>No script two"
    "</div></h3></a></div>\n"
    "<div><a href=\"https://www.google.de/url?url=https://nj3.example/x%20y&amp;sa=U\"><h3><div>"
    "Caf&#xE9; three</div></h3></a></div>\n"
    "<div><a href=\"/aclk?sa=l&amp;ai=DChc&amp;adurl=https://ad.example/\"><h3><div>An ad"
    "</div></h3></a></div>\n"
    "<div><a href=\"/search?q=pizza&amp;tbm=isch&amp;sa=X\"><h3>Images for pizza</h3></a></div>\n"
    "<div><a href=\"/url?q=/search%3Fq%3Dpizza%2Bnear&amp;sa=U\"><h3>Wrapped "
    "search</h3></a></div>\n";

// An older page: the link inside the H3, and sitelinks the other way round beside it.
const std::string OlderPage =
    EngineLinks +
    "<div><h3 class=\"r\"><a href=\"http://o1.example/\">Older one</a></h3>"
    "<table><tr><td><a href=\"http://o1.example/menu\"><h3>Menu</h3></a></td></tr></table></div>\n"
    "<div><h3 class=\"r\"><a href=\"http://o2.example/\">Older <em>two</em></a> tail</h3></div>\n";

// On the desktop page only one.example, three.example and the two wiki links survive the filter:
// the first two stand among the organic results, the wiki links in the side panel's feature. A
// heading that is a button, a hidden control without a link, search links, the carousel's search
// link and the question's own heading give no result. Top stories, the answer, the listed video
// and the panel heading are features, and both ad blocks are ads.
std::vector<TShape> Shapes()
{
    using enum TResultKind;
    // On the mobile page only role="heading" with aria-level 3 heads a result, so the stray H3,
    // data-role and level 2 give none, and the script's quoted text does not open a side panel.
    // Without JavaScript, targets are unwrapped from /url and the relative ad has an empty domain.
    // On the older page the title stops at the link's end, and the sitelink is kept in an organic
    // place.
    return {
        {"desktop",
         DesktopPage,
         {{Ad, 0, "Pizza delivered", "https://www.shop.example/pizza?g=1", "www.shop.example"},
          {Organic, 1, "One", "http://one.example/a.html", "one.example"},
          {Feature, 0, "A story", "https://news.example/story", "news.example"},
          {Organic, 2, "Two & more", "https://Two.Example:8080/b?x=1&y=2", "two.example"},
          {Organic, 3, "Three", "http://three.example/", "three.example"},
          {Feature, 0, "Round pizza", "https://answer.example/round", "answer.example"},
          {Feature, 0, "A listed video", "https://video.example/v2", "video.example"},
          {Feature, 0, "Pizza - Encyclopedia", "http://wiki.example/Pizza", "wiki.example"},
          {Ad, 0, "Bottom ad", "https://www.googleadservices.com/pagead/aclk?sa=L&ai=y",
           "www.googleadservices.com"}},
         "Google listed 3 results and 2 ads; 2 of the 4 links listed here are among them.",
         {Organic, Organic, Feature, Feature}},
        {"mobile",
         MobilePage,
         {{Organic, 1, "Mobile one", "https://m1.example/", "m1.example"},
          {Organic, 2, "Mobile two part", "http://m2.example/p", "m2.example"},
          {Feature, 0, "Video", "https://m6.example/v", "m6.example"},
          {Organic, 3, "Mobile three", "http://m7.example/", "m7.example"}},
         "Google listed 3 results; all 2 links listed here are among them.",
         {Organic, Organic}},
        {"without JavaScript",
         NoScriptPage,
         {{Organic, 1, "No script one", "https://nj1.example/path?a=1&b=2", "nj1.example"},
          {Organic, 2, "No script two", "http://nj2.example/", "nj2.example"},
          {Organic, 3, "Caf\xc3\xa9 three", "https://nj3.example/x y", "nj3.example"},
          {Ad, 0, "An ad", "/aclk?sa=l&ai=DChc&adurl=https://ad.example/", ""}},
         "Google listed 3 results and 1 ad; none of the results is listed here, because only "
         "plain http:// links are kept (1 points back to Google, 1 is not an http:// link, 1 is "
         "a relative link).",
         {}},
        {"older",
         OlderPage,
         {{Organic, 1, "Older one", "http://o1.example/", "o1.example"},
          {Organic, 2, "Older two", "http://o2.example/", "o2.example"}},
         "Google listed 2 results; 2 of the 3 links listed here are among them.",
         {Organic, Organic, Organic}},
    };
}

TEST(SearchReport, TodaysLayouts)
{
    for (const TShape &Shape : Shapes()) {
        SCOPED_TRACE(Shape.Name);
        // Every shape is loaded at the same search URL, so only the body differs between them.
        const TPageReport Report = Reported(Loaded(Search, Shape.Body));
        EXPECT_EQ(Report.Text, Shape.Text);
        // The kept places are compared as a whole list, order included.
        EXPECT_EQ(Report.KeptPlaces, Shape.KeptPlaces);
        // A size mismatch ends the test here, since the loop below indexes both lists with the
        // same I.
        ASSERT_EQ(Report.Results.size(), Shape.Results.size());
        for (std::size_t I = 0; I < Shape.Results.size(); ++I) {
            const TRankedResult &Actual = Report.Results[I];
            const TShapeResult &Expected = Shape.Results[I];
            SCOPED_TRACE(Expected.Title);
            EXPECT_EQ(int(Actual.Kind), int(Expected.Kind));
            EXPECT_EQ(Actual.Position, Expected.Position);
            EXPECT_EQ(Actual.Title, Expected.Title);
            EXPECT_EQ(Actual.Target, Expected.Target);
            EXPECT_EQ(Actual.Domain, Expected.Domain);
        }
    }
}

// The fixture's own result pages in each layout: its 10 results in order with their targets,
// its ad and its two videos apart, and the panel's links where the layout puts them.
TEST(SearchReport, FixtureLayouts)
{
    using enum TResultKind;
    std::vector<std::string> Links;
    // Twelve plain http links, more than the ten organic results, so the layouts can place the
    // extra ones elsewhere.
    for (int I = 1; I <= 12; ++I)
        Links.push_back("http://127.0.0.1:8/site/p1-r" + std::to_string(I) + ".html");
    struct TLayoutCase
    {
        TFixtureLayout Layout;
        std::vector<TResultKind> KeptPlaces;
    };
    // Desktop puts the last two kept links in feature places, Mobile puts all twelve in organic
    // places, and NoScript keeps only two links at all.
    const TLayoutCase LayoutCases[] = {
        {TFixtureLayout::Desktop,
         {Organic, Organic, Organic, Organic, Organic, Organic, Organic, Organic, Organic, Organic,
          Feature, Feature}},
        {TFixtureLayout::Mobile, std::vector<TResultKind>(12, Organic)},
        {TFixtureLayout::NoScript, {Organic, Organic}},
    };
    for (const TLayoutCase &Case : LayoutCases) {
        SCOPED_TRACE(int(Case.Layout));
        const TPageReport Report =
            Reported(Loaded(Search, FixtureResults(Links, Case.Layout, "fixture")));
        EXPECT_EQ(Report.KeptPlaces, Case.KeptPlaces);
        // Every layout must give the same 10 organic results, 1 ad and 2 features.
        EXPECT_EQ(Report.Organic, 10);
        EXPECT_EQ(Report.Ads, 1);
        EXPECT_EQ(Report.Features, 2);
        int Organic = 0;
        for (const TRankedResult &Result : Report.Results) {
            if (Result.Kind != TResultKind::Organic)
                continue;
            // The Nth organic result must be titled "Fixture result N" and lead to Links[N-1], so
            // the results keep the fixture's order.
            EXPECT_EQ(Result.Title, "Fixture result " + std::to_string(++Organic));
            EXPECT_EQ(Result.Target, Links[std::size_t(Organic - 1)]);
        }
    }
}

// The fixture's https page: the results in page order, each read as the window will show it.
TEST(SearchReport, SecureResultsInPageOrder)
{
    const TPageReport Report = Reported(Loaded(Search, FixtureSecureResultPage()));
    // The count is taken from the fixture, which names how many results its https page holds.
    ASSERT_EQ(Report.Results.size(), std::size_t(FixtureSecureResultCount));
    for (int I = 0; I < FixtureSecureResultCount; ++I) {
        const std::string N = std::to_string(I + 1);
        EXPECT_EQ(Report.Results[std::size_t(I)].Title, "Fixture result " + N);
        // The first nine links are https, so they fail as NoHTTP; the last contains "google" and
        // takes ContainsGoogle, the earlier rule.
        EXPECT_EQ(Report.Results[std::size_t(I)].Reason, I + 1 == FixtureSecureResultCount
                                                             ? TDropReason::ContainsGoogle
                                                             : TDropReason::NoHTTP);
    }
    EXPECT_EQ(Report.Results.back().Link, "https://books.google.com/books?id=fx10");
    // No link on this page survives the filter.
    EXPECT_EQ(Report.ByReason[std::size_t(TDropReason::Kept)], 0);
}

} // namespace
