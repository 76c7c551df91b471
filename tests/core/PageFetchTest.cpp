/*
 * Exercises FetchPage and FetchPages against a local fixture server: each test sets or uses the
 * server's routes, fetches one or more URLs, and checks the page's hops, status, headers and body,
 * or the kind and facts of the THTTPError thrown. FailureOf turns that throw into a value so that
 * table-driven cases can compare kinds. HeaderOf reads one header from the fetched list. The
 * PageFetch fixture builds a fresh server for each test, and that server's recorded requests show
 * what the fetcher sent. PageFetchTLS makes its certificates once before its suite and deletes
 * them after it, and each of its servers answers over TLS with them.
 */
#include "PageFetch.h"

#include "FixtureCertificates.h"
#include "FixtureServer.h"
#include "HTTPError.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// The error a fetch throws, or nothing when it returns a page.
std::optional<THTTPError> FailureOf(const std::string &URL, const TFetchOptions &Options = {})
{
    // Only THTTPError is caught, so any other exception still ends the test as an error instead of
    // reading as a success.
    try {
        FetchPage(URL, Options);
    } catch (const THTTPError &Error) {
        return Error;
    }
    return std::nullopt;
}

std::string HeaderOf(const TFetchedPage &Page, std::string_view Name)
{
    // Names are compared exactly and the fetcher stores them lower-cased, as the interim and
    // folded cases show, so callers pass lower-case names. The first match wins, and a missing
    // header reads as "(none)", which tests compare against to show that a header is absent.
    for (const auto &[Key, Value] : Page.Headers)
        if (Key == Name)
            return Value;
    return "(none)";
}

class PageFetch : public ::testing::Test
{
protected:
    std::string URL(std::string_view Path) const { return Server.BaseURL() + std::string(Path); }

    // Google Test builds the fixture anew for every test, so routes set and requests recorded in
    // one test never reach another.
    TFixtureServer Server;
};

TEST_F(PageFetch, FollowsRedirectsAndRecordsEveryHop)
{
    // Zero is a page without redirects, and PageFetchRedirectLimit shows that the limit itself is
    // still followed; one redirect more is the TooManyRedirects case further down.
    for (const int Redirects : {0, 1, 3, PageFetchRedirectLimit}) {
        const TFetchedPage Page = FetchPage(URL("/hops/" + std::to_string(Redirects)));
        // There is one hop per redirect plus one for the final answer: with 3 redirects the hops
        // are /hops/3, /hops/2, /hops/1 and /hops/0, four in all.
        ASSERT_EQ(Page.Hops.size(), std::size_t(Redirects) + 1) << Redirects;
        for (int I = 0; I < Redirects; ++I) {
            const THop &Hop = Page.Hops[I];
            EXPECT_EQ(Hop.URL, URL("/hops/" + std::to_string(Redirects - I))) << Redirects;
            EXPECT_EQ(Hop.Status, 302) << Redirects;
            EXPECT_EQ(Hop.Location, "/hops/" + std::to_string(Redirects - I - 1)) << Redirects;
        }
        EXPECT_EQ(Page.Hops.back().URL, URL("/hops/0"));
        EXPECT_EQ(Page.Hops.back().Status, 200);
        EXPECT_EQ(Page.Hops.back().Location, "");
        EXPECT_EQ(Page.FinalURL, URL("/hops/0"));
        EXPECT_EQ(Page.Status, 200);
        EXPECT_EQ(Page.Body, FixtureSitePage);
        EXPECT_EQ(HeaderOf(Page, "content-type"), "text/html");
        EXPECT_EQ(HeaderOf(Page, "content-length"), std::to_string(FixtureSitePage.size()));
    }
}

TEST_F(PageFetch, SendsItsOwnUserAgent)
{
    // Only the prefix and the closing parenthesis are fixed, so the text between them may change
    // without breaking this test.
    EXPECT_TRUE(PageFetchUserAgent().starts_with("Mozilla/5.0 (compatible; Sorvane/"));
    EXPECT_TRUE(PageFetchUserAgent().ends_with(")"));
    FetchPage(URL("/site/a.html"));
    ASSERT_EQ(Server.Requests().size(), 1u);
    // The value is searched for together with the line breaks around it, so only a whole
    // User-Agent line with exactly this value matches, not a longer value that merely starts with
    // it.
    EXPECT_NE(
        Server.Requests()[0].find("\r\nUser-Agent: " + std::string(PageFetchUserAgent()) + "\r\n"),
        std::string::npos)
        << Server.Requests()[0];
}

TEST_F(PageFetch, SendsACookieSetOnOneHopOnTheNextAndKeepsItForTheRun)
{
    const TFetchedPage Page = FetchPage(URL("/cookies/hop"));
    EXPECT_EQ(Page.Status, 200);
    EXPECT_EQ(Page.Body, FixtureCookieBody);
    // There are two hops: the 302 that sets the cookie, then the answer to the request that must
    // carry it.
    ASSERT_EQ(Page.Hops.size(), 2u);
    EXPECT_EQ(Page.Hops[0].Status, 302);
    // A later fetch, of another thread too, finds the cookie in the jar of the run.
    std::async(std::launch::async, [&] {
        // get() waits at once, so the second fetch runs on its own thread but finishes before the
        // test ends.
        EXPECT_EQ(FetchPage(URL("/cookies/check")).Status, 200);
    }).get();
}

TEST_F(PageFetch, DecodesACompressedBody)
{
    const TFetchedPage Page = FetchPage(URL("/gzip"));
    EXPECT_EQ(Page.Body, FixtureSitePage);
    EXPECT_EQ(HeaderOf(Page, "content-encoding"), "gzip");
    // The request must offer Accept-Encoding; the body comes back decoded while the stored
    // content-encoding header still says gzip.
    EXPECT_NE(Server.Requests().at(0).find("\r\nAccept-Encoding: "), std::string::npos);
}

TEST_F(PageFetch, InterimAnswersGiveNoHopOfTheirOwn)
{
    // Raw bytes let the server send two interim answers, 100 and 103, ahead of the final 200 on
    // the same connection.
    Server.SetRoute("/interim", FixtureRaw("HTTP/1.1 100 Continue\r\n"
                                           "\r\n"
                                           "HTTP/1.1 103 Early Hints\r\n"
                                           "Link: </style.css>; rel=preload\r\n"
                                           "\r\n"
                                           "HTTP/1.1 200 OK\r\n"
                                           "Content-Length: 5\r\n"
                                           "\r\n"
                                           "final"));
    const TFetchedPage Page = FetchPage(URL("/interim"));
    // Only the final 200 is a hop, and the 103's Link header must not leak into the page's
    // headers.
    ASSERT_EQ(Page.Hops.size(), 1u);
    EXPECT_EQ(Page.Hops[0].Status, 200);
    EXPECT_EQ(Page.Status, 200);
    EXPECT_EQ(Page.Body, "final");
    EXPECT_EQ(HeaderOf(Page, "link"), "(none)");
    EXPECT_EQ(HeaderOf(Page, "content-length"), "5");
}

TEST_F(PageFetch, AFoldedHeaderLineGoesOnTheFieldBeforeIt)
{
    Server.SetRoute("/folded", FixtureRaw("HTTP/1.1 200 OK\r\n"
                                          "X-Folded: first part\r\n"
                                          "  second part\r\n"
                                          "\tthird part\r\n"
                                          "Content-Length: 5\r\n"
                                          "\r\n"
                                          "whole"));
    const TFetchedPage Page = FetchPage(URL("/folded"));
    // Each continuation line's leading spaces or tab become one space, so "first part", "  second
    // part" and a tab before "third part" join into "first part second part third part"; the field
    // after them is read as usual.
    EXPECT_EQ(HeaderOf(Page, "x-folded"), "first part second part third part");
    EXPECT_EQ(HeaderOf(Page, "content-length"), "5");
    EXPECT_EQ(Page.Body, "whole");
}

TEST_F(PageFetch, ErrorStatusesCarryTheirFacts)
{
    const struct
    {
        std::string Path;
        THTTPErrorKind Kind;
        int Status;
        // An empty Server, RetryAfter or CfMitigated means the answer carried no such header.
        std::string Reason, Server, RetryAfter, CfMitigated;
    } Cases[] = {
        {"/challenge", THTTPErrorKind::ErrorStatus, 403, "Forbidden", "cloudflare", "",
         "challenge"},
        {"/busy", THTTPErrorKind::ErrorStatus, 503, "Service Unavailable", "", "120", ""},
        {"/status/404", THTTPErrorKind::ErrorStatus, 404, "Not Found", "", "", ""},
        {"/hops/2?then=500", THTTPErrorKind::ErrorStatus, 500, "Internal Server Error", "", "", ""},
        {"/status/300", THTTPErrorKind::Redirect, 300, "Fixture Status", "", "", ""},
    };
    // In this test /hops/0 answers 500, so the /hops/2 chain ends in an error after two redirects,
    // yet F.URL is still the URL first requested. A 300 that is not followed is reported as
    // Redirect, not as ErrorStatus.
    Server.SetRoute("/hops/0", FixtureAnswer(500, "<html>broken</html>"));
    for (const auto &C : Cases) {
        const auto Error = FailureOf(URL(C.Path));
        ASSERT_TRUE(Error) << C.Path;
        const THTTPFailure &F = Error->Failure();
        EXPECT_EQ(KindName(F.Kind), KindName(C.Kind)) << C.Path;
        EXPECT_EQ(F.Status, C.Status) << C.Path;
        EXPECT_EQ(F.Reason, C.Reason) << C.Path;
        EXPECT_EQ(F.Server, C.Server) << C.Path;
        EXPECT_EQ(F.RetryAfter, C.RetryAfter) << C.Path;
        EXPECT_EQ(F.CfMitigated, C.CfMitigated) << C.Path;
        EXPECT_EQ(F.URL, URL(C.Path)) << C.Path;
    }
}

TEST_F(PageFetch, FailuresHaveTheirKinds)
{
    // A port that nothing listens on gives the Connect case.
    const unsigned short Closed = FixtureClosedPort();
    Server.SetRoute("/to-ftp",
                    FixtureAnswer(302, "", "text/html", "Location: ftp://127.0.0.1/\r\n"));
    // A single header value of 1 << 20 = 1,048,576 bytes must be refused as TooLarge.
    Server.SetRoute("/long-header", FixtureAnswer(200, "ok", "text/html",
                                                  "X-Long: " + std::string(1 << 20, 'a') + "\r\n"));
    // There are 100,000 header lines, each short on its own; together they must also end as
    // TooLarge.
    std::string Many;
    for (int I = 0; I < 100000; ++I)
        Many += "X-Header-" + std::to_string(I) + ": v\r\n";
    Server.SetRoute("/many-headers", FixtureAnswer(200, "ok", "text/html", Many));
    // The body is one byte past PageFetchBodyLimit and is sent once with a declared length and
    // once chunked, so both ways of framing a body meet the cap.
    const std::string Over = std::to_string(PageFetchBodyLimit + 1);
    // Besides the limits, the cases cover these: a URL without a scheme, one without a host and
    // one with an embedded NUL byte are BadURL, and a name under the reserved .invalid top-level
    // domain never resolves, giving Resolve.
    const struct
    {
        std::string URL;
        THTTPErrorKind Kind;
    } Cases[] = {
        {URL("/hops/") + std::to_string(PageFetchRedirectLimit + 1),
         THTTPErrorKind::TooManyRedirects},
        {URL("/loop/a"), THTTPErrorKind::TooManyRedirects},
        {URL("/truncated"), THTTPErrorKind::CutShort},
        {URL("/big?bytes=") + Over, THTTPErrorKind::TooLarge},
        {URL("/big?transfer=chunked&bytes=") + Over, THTTPErrorKind::TooLarge},
        {URL("/long-header"), THTTPErrorKind::TooLarge},
        {URL("/many-headers"), THTTPErrorKind::TooLarge},
        {URL("/to-ftp"), THTTPErrorKind::UnsupportedScheme},
        {"ftp://127.0.0.1:" + std::to_string(Server.Port()) + "/",
         THTTPErrorKind::UnsupportedScheme},
        {"127.0.0.1:" + std::to_string(Server.Port()) + "/site/a.html", THTTPErrorKind::BadURL},
        {"http://", THTTPErrorKind::BadURL},
        {URL("/site/a.html") + std::string(1, '\0') + ".evil", THTTPErrorKind::BadURL},
        {"http://127.0.0.1:" + std::to_string(Closed) + "/", THTTPErrorKind::Connect},
        {"http://no-such-host.invalid/", THTTPErrorKind::Resolve},
    };
    for (const auto &C : Cases) {
        const auto Error = FailureOf(C.URL);
        ASSERT_TRUE(Error) << C.URL;
        EXPECT_EQ(KindName(Error->Kind()), KindName(C.Kind)) << C.URL << ": " << Error->what();
    }
    // The cap holds a body of exactly its size.
    EXPECT_EQ(FetchPage(URL("/big?bytes=") + std::to_string(PageFetchBodyLimit)).Body.size(),
              PageFetchBodyLimit);
}

TEST_F(PageFetch, ABodyThatStallsTimesOut)
{
    // The body is 1000 bytes: its last 500 are cut from the first piece and sent as a second piece
    // only after 20 s.
    TFixtureResponse Stalling = FixtureAnswer(200, std::string(1000, 'x'));
    Stalling.Pieces.front().Bytes.remove_suffix(500);
    Stalling.Add(std::string(500, 'x'), 20s);
    Server.SetRoute("/stalling", Stalling);
    const TClock::time_point Start = TClock::now();
    const auto Error = FailureOf(URL("/stalling"));
    ASSERT_TRUE(Error);
    EXPECT_EQ(KindName(Error->Kind()), KindName(THTTPErrorKind::TimeOut)) << Error->what();
    // The fetch must time out before that piece arrives, and only after at least 14 s, so giving
    // up too early also fails.
    EXPECT_GE(TClock::now() - Start, 14s);
}

TEST_F(PageFetch, CancelEndsTheFetch)
{
    // The flag is already set before the fetch starts, so the fetch ends with Cancelled without
    // needing any answer.
    const std::atomic<bool> Cancelled = true;
    auto Error = FailureOf(URL("/site/a.html"), {.Cancel = &Cancelled});
    ASSERT_TRUE(Error);
    EXPECT_EQ(KindName(Error->Kind()), KindName(THTTPErrorKind::Cancelled));

    std::atomic<bool> Cancel = false;
    auto Waiting = std::async(std::launch::async,
                              [&] { return FailureOf(URL("/stall"), {.Cancel = &Cancel}); });
    // Waiting for the request places the cancel in the middle of the fetch rather than before it.
    ASSERT_TRUE(Server.WaitForRequests(1, 10s));
    Cancel = true;
    // Far below the 15 s of the stall: the cancel, not a time-out, ended it.
    ASSERT_EQ(Waiting.wait_for(5s), std::future_status::ready);
    Error = Waiting.get();
    ASSERT_TRUE(Error);
    EXPECT_EQ(KindName(Error->Kind()), KindName(THTTPErrorKind::Cancelled));
}

TEST_F(PageFetch, FetchesOfManyThreadsShareTheJar)
{
    // Eight fetches on eight threads alternate between setting a cookie and the redirect that
    // sends one, all through the run's single jar; each must still get 200.
    std::vector<std::future<TFetchedPage>> Fetches;
    for (int I = 0; I < 8; ++I)
        Fetches.push_back(std::async(std::launch::async, [&, I] {
            return FetchPage(URL(I % 2 ? "/cookies/hop" : "/cookies/set"));
        }));
    for (auto &Fetch : Fetches)
        EXPECT_EQ(Fetch.get().Status, 200);
}

TEST_F(PageFetch, FetchPagesReportsEachOutcomeWithItsIndex)
{
    const std::vector<std::string> URLs = {URL("/hops/1"), URL("/status/404"), "ftp://127.0.0.1/",
                                           URL("/site/a.html")};
    // "(none)" marks an index that the callback never reported.
    std::vector<std::string> Outcomes(URLs.size(), "(none)");
    FetchPages(URLs, {}, [&](std::size_t Index, TPageOutcome Outcome) {
        // Outcome holds a Page on success and otherwise an Error; /hops/1 gives 2 hops and the
        // plain page gives 1.
        Outcomes.at(Index) = Outcome.Page ? std::to_string(Outcome.Page->Hops.size()) + " hops, " +
                                                std::to_string(Outcome.Page->Body.size()) + " bytes"
                                          : std::string(KindName(Outcome.Error->Kind()));
    });
    const std::string Site = std::to_string(FixtureSitePage.size()) + " bytes";
    EXPECT_EQ(Outcomes, (std::vector<std::string>{"2 hops, " + Site, "ErrorStatus",
                                                  "UnsupportedScheme", "1 hops, " + Site}));
}

TEST_F(PageFetch, FetchPagesKeepsToTwoAtOnceForAHostAndEndsOnCancel)
{
    // A second server on its own port counts as another host for the per-host limit.
    TFixtureServer Other;
    std::atomic<bool> Cancel = false;
    std::vector<std::size_t> Reported;
    std::promise<void> OtherReported;
    const std::vector<std::string> URLs = {URL("/stall"), URL("/stall"), URL("/stall"),
                                           Other.BaseURL() + "/site/a.html"};
    auto Audit = std::async(std::launch::async, [&] {
        FetchPages(URLs, {.Cancel = &Cancel}, [&](std::size_t Index, TPageOutcome) {
            // Reported is written in the callback and read only after Audit has finished.
            Reported.push_back(Index);
            if (Index == 3)
                OtherReported.set_value();
        });
    });
    // Two stalled answers of one host hold its two places; the other host's page still comes.
    ASSERT_TRUE(Server.WaitForRequests(2, 10s));
    // The other host's page is reported while both places of the first host are held by stalled
    // answers.
    ASSERT_EQ(OtherReported.get_future().wait_for(10s), std::future_status::ready);
    Cancel = true;
    ASSERT_EQ(Audit.wait_for(2s), std::future_status::ready);
    // After the cancel, neither the two stalled fetches nor the third one, never started, report
    // anything.
    EXPECT_EQ(Reported, std::vector<std::size_t>{3});
    // The third /stall never reached the server, because the host's two places stayed taken.
    EXPECT_EQ(Server.Requests().size(), 2u);
}

class PageFetchTLS : public ::testing::Test
{
protected:
    // The certificates are made once for the whole suite; each test's server only borrows them.
    static void SetUpTestSuite() { Certificates = new TFixtureCertificates; }
    static void TearDownTestSuite()
    {
        delete Certificates;
        Certificates = nullptr;
    }

    static TFixtureCertificates *Certificates;
    // This member is built with each test, after SetUpTestSuite has already set Certificates.
    TFixtureServer Server{Certificates->ServerTLS()};
};

TFixtureCertificates *PageFetchTLS::Certificates = nullptr;

TEST_F(PageFetchTLS, RefusesAServerThatNothingTrusted)
{
    const auto Error = FailureOf(Server.BaseURL() + "/site/a.html");
    ASSERT_TRUE(Error);
    EXPECT_EQ(KindName(Error->Kind()), KindName(THTTPErrorKind::Certificate)) << Error->what();
    // The handshake fails before any request is sent, so the server records none.
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(PageFetchTLS, FetchesOverTLSWithTheAuthorityTrusted)
{
    // CAFile names the fixture's authority, so the server's certificate is accepted.
    const TFetchOptions Trusting{.CAFile = Certificates->CAFile()};
    const TFetchedPage Page = FetchPage(Server.BaseURL() + "/hops/2", Trusting);
    EXPECT_EQ(Page.Status, 200);
    EXPECT_EQ(Page.Hops.size(), 3u);
    EXPECT_EQ(Page.FinalURL, Server.BaseURL() + "/hops/0");
    EXPECT_EQ(Page.Body, FixtureSitePage);
    EXPECT_EQ(FetchPage(Server.BaseURL() + "/gzip", Trusting).Body, FixtureSitePage);
    // Hops[1] is the redirect's target, reached over https again, so it is not a downgrade.
    EXPECT_FALSE(Page.Hops[1].Downgrade);
    // The certificate names 127.0.0.1 only, so another name of the same server is refused.
    const auto Error =
        FailureOf("https://localhost:" + std::to_string(Server.Port()) + "/site/a.html", Trusting);
    ASSERT_TRUE(Error);
    EXPECT_EQ(KindName(Error->Kind()), KindName(THTTPErrorKind::Certificate)) << Error->what();
}

TEST_F(PageFetchTLS, MarksARedirectFromHTTPSToHTTP)
{
    TFixtureServer Plain;
    Server.SetRoute("/down", FixtureAnswer(301, "", "text/html",
                                           "Location: " + Plain.BaseURL() + "/site/a.html\r\n"));
    const TFetchedPage Page =
        FetchPage(Server.BaseURL() + "/down", {.CAFile = Certificates->CAFile()});
    ASSERT_EQ(Page.Hops.size(), 2u);
    EXPECT_FALSE(Page.Hops[0].Downgrade);
    // Only the hop reached over plain http right after an https one is marked as a downgrade.
    EXPECT_TRUE(Page.Hops[1].Downgrade);
    EXPECT_EQ(Page.Hops[1].URL, Plain.BaseURL() + "/site/a.html");
}

} // namespace
