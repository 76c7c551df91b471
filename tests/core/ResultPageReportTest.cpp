#include "ResultPageReport.h"

#include "FixtureSearchPages.h"
#include "vxHTMLParser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
    TvxHTMLParser Parser;
    Parser.HTML.SetText(Page.BodyHTML);
    Parser.Parse();
    const TStringList &Links = Parser.Parsed.Hyperlinks;
    const TPageReport Report = ReportPage(Page, Links);

    std::array<int, DropReasonCount> ByReason{};
    std::vector<std::string> Kept;
    for (const std::string &Link : Links) {
        ++ByReason[std::size_t(LiteralReason(Link))];
        if (LiteralReason(Link) == TDropReason::Kept)
            Kept.push_back(Link);
    }
    EXPECT_EQ(Report.Links, Links.Count());
    EXPECT_EQ(Report.ByReason, ByReason);
    const int FirstRank = Page.Page == 1 ? 1 : 11;
    for (std::size_t I = 0; I < Report.Results.size(); ++I) {
        const TRankedResult &Result = Report.Results[I];
        SCOPED_TRACE(Result.Link);
        EXPECT_EQ(Result.Position, int(I) + 1);
        EXPECT_EQ(Result.Reason, LiteralReason(Result.Link));
        if (Result.Reason != TDropReason::Kept) {
            EXPECT_EQ(Result.ListedRank, 0);
            continue;
        }
        const int Index = Result.ListedRank - FirstRank;
        if (Index >= 0 && Index < int(Kept.size()))
            EXPECT_EQ(Kept[std::size_t(Index)], Result.Link);
        else
            ADD_FAILURE() << "rank " << Result.ListedRank << " of " << Kept.size() << " kept";
    }
    return Report;
}

TLoadedPage Loaded(std::string FinalURL, std::string Body, int Status = 200)
{
    TLoadedPage Page;
    Page.RequestedURL = "http://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=fixture";
    Page.FinalURL = std::move(FinalURL);
    Page.HTTPStatus = Status;
    Page.BodyHTML = std::move(Body);
    return Page;
}

const std::string Search = "https://www.google.com/search?q=fixture&hl=en";

// One of the engine's results as it lays them out: the heading inside the link.
std::string Result(const std::string &Link, const std::string &Heading)
{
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

struct TCase
{
    const char *Name;
    TLoadedPage Page;
    TPageVerdict Verdict;
    std::size_t ResultCount;
    std::string Text;
    std::vector<TExpected> Results = {}; // checked when given
};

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
    const std::string Listed4 = "4 links listed; 2 of them are among Google's 3 results.";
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
         TPageVerdict::Results, 1, "1 link listed; it is Google's only result."},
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
         TPageVerdict::Results, 1, "1 link listed; it is Google's only result."},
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
                Result("/search?q=http://a.example/", "A") + Result("ftp://b.example/", "B") +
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
         "1 link listed; it is Google's only result.",
         {{"C&A fast <guide> \"q\" it's caf\xc3\xa9 now &eacute; &lt;", "http://x.example/", 1}}},
        {"a heading left open ends at the link's end",
         Loaded(Search, "<a href=\"http://x.example/\"><h3>Open <i>heading</a> after"),
         TPageVerdict::Results,
         1,
         "1 link listed; it is Google's only result.",
         {{"Open heading", "http://x.example/", 1}}},
        {"a link's tag read across lines as the search reads it",
         Loaded(Search, "<a href=http://y.example/p\nclass=r><h3>Y</h3></a>\n"
                        "<a\nhref=\"http://z.example/\"><h3>Not a link tag</h3></a>"),
         TPageVerdict::Results,
         1,
         "1 link listed; it is Google's only result.",
         {{"Y", "http://y.example/pclass=r", 1}}},
        {"a kept link whose tag holds a comment mark, then a result",
         Loaded(Search, "<a href=\"http://m.example/#!--\">mark</a>" +
                            Result("http://n.example/", "N") +
                            Result("http://m.example/#!--", "M")),
         TPageVerdict::Results,
         2,
         "3 links listed; 2 of them are among Google's 2 results.",
         {{"N", "http://n.example/", 2}, {"M", "http://m.example/#!--", 3}}},
        {"the same link before its result",
         Loaded(Search, "<a href=\"http://d.example/\">ad</a>" + Result("http://d.example/", "D")),
         TPageVerdict::Results,
         1,
         "2 links listed; 1 of them is Google's only result.",
         {{"D", "http://d.example/", 2}}},
        {"an old page: the link inside the heading",
         Loaded(Search, "<h3><a href=\"http://old.example/\">Old</a></h3>"), TPageVerdict::Results,
         0,
         "1 link listed; Google's own results cannot be told apart on "
         "this page."},
        {"kept links, none of them a result",
         Loaded(Search, Result("https://r.example/", "R") + "<a href=\"http://s.example/\">s</a>"
                                                            "<a href=\"http://t.example/\">t</a>"),
         TPageVerdict::Results, 1, "2 links listed; none of them is Google's only result."},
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

TEST(SearchReport, EveryKindOfPage)
{
    for (const TCase &C : Cases()) {
        SCOPED_TRACE(C.Name);
        const TPageReport Report = Reported(C.Page);
        EXPECT_EQ(int(Report.Verdict), int(C.Verdict))
            << VerdictNames[int(Report.Verdict)] << ", expected " << VerdictNames[int(C.Verdict)];
        EXPECT_EQ(Report.Results.size(), C.ResultCount);
        EXPECT_EQ(Report.Text, C.Text);
        EXPECT_EQ(Report.Page, C.Page.Page);
        EXPECT_EQ(Report.FinalURL, C.Page.FinalURL);
        if (C.Results.empty())
            continue;
        ASSERT_EQ(Report.Results.size(), C.Results.size());
        for (std::size_t I = 0; I < C.Results.size(); ++I) {
            EXPECT_EQ(Report.Results[I].Title, C.Results[I].Title);
            EXPECT_EQ(Report.Results[I].Link, C.Results[I].Link);
            EXPECT_EQ(Report.Results[I].ListedRank, C.Results[I].ListedRank);
        }
    }
}

// The fixture's https page: the results in page order, each read as the window will show it.
TEST(SearchReport, SecureResultsInPageOrder)
{
    const TPageReport Report = Reported(Loaded(Search, FixtureSecureResultPage()));
    ASSERT_EQ(Report.Results.size(), std::size_t(FixtureSecureResultCount));
    for (int I = 0; I < FixtureSecureResultCount; ++I) {
        const std::string N = std::to_string(I + 1);
        EXPECT_EQ(Report.Results[std::size_t(I)].Title, "Fixture result " + N);
        EXPECT_EQ(Report.Results[std::size_t(I)].Reason, I + 1 == FixtureSecureResultCount
                                                             ? TDropReason::ContainsGoogle
                                                             : TDropReason::NoHTTP);
    }
    EXPECT_EQ(Report.Results.back().Link, "https://books.google.com/books?id=fx10");
    EXPECT_EQ(Report.ByReason[std::size_t(TDropReason::Kept)], 0);
}

} // namespace
