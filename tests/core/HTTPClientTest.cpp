#include "HTTPClient.h"

#include "FixtureServer.h"
#include "SearchResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>

// Failing cases show the kind by its name.
void PrintTo(THTTPErrorKind Kind, std::ostream *Out)
{
    *Out << KindName(Kind);
}

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

std::string ExpectedRequest(std::string_view Target, std::string_view Host,
                            std::string_view Cookie = {})
{
    std::string Request = "GET " + std::string(Target) + " HTTP/1.1\r\n" +
                          "Content-Type: text/html\r\n" + "Host: " + std::string(Host) + "\r\n" +
                          "Accept: text/html, */*\r\n" +
                          "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    if (!Cookie.empty())
        Request += "Cookie: " + std::string(Cookie) + "\r\n";
    return Request + "\r\n";
}

// The body, or "failed: " with the kind and the error's text.
std::string Outcome(THTTPClient &Client, const std::string &URL,
                    const std::atomic<bool> *Cancel = nullptr)
{
    try {
        return Client.Get(URL, Cancel);
    } catch (const THTTPError &Error) {
        return "failed: " + std::string(KindName(Error.Kind())) + ": " + Error.what();
    }
}

// What made the GET fail; none when it gave a body.
std::optional<THTTPFailure> FailureOf(THTTPClient &Client, const std::string &URL,
                                      const std::atomic<bool> *Cancel = nullptr)
{
    try {
        Client.Get(URL, Cancel);
        return std::nullopt;
    } catch (const THTTPError &Error) {
        EXPECT_EQ(Error.Failure().URL, URL);
        const std::string_view Message = Error.what();
        EXPECT_TRUE(std::none_of(Message.begin(), Message.end(), [](char C) {
            return C >= 0 && C < ' ';
        })) << "a control character of the URL or the answer would break the message apart";
        return Error.Failure();
    }
}

std::optional<THTTPErrorKind> KindOf(const std::optional<THTTPFailure> &Failure)
{
    return Failure ? std::optional(Failure->Kind) : std::nullopt;
}

class HTTPClient : public ::testing::Test
{
protected:
    std::string URL(std::string_view Path) const { return Server.BaseURL() + std::string(Path); }
    std::string Host() const { return "127.0.0.1:" + std::to_string(Server.Port()); }

    TFixtureServer Server;
    THTTPClient Client;
};

TEST_F(HTTPClient, FirstFetchSendsExactlyTheDescribedRequest)
{
    const std::string H = Host();
    const struct
    {
        std::string URL, Target;
    } Cases[] = {
        {"http://" + H + "/site/meta.html", "/site/meta.html"},
        {"http://" + H, "/"},
        {"http://" + H + "?q=1", "/?q=1"},
        {"HTTP://" + H + "/site/a.html?q=two words&x=%41<>", "/site/a.html?q=two words&x=%41<>"},
        {"http:\\\\" + H + "\\site\\b.html", "/site/b.html"},
        {"http://" + H + "/site/c.html#part", "/site/c.html"},
        {"http://" + H + "/a\\b#c\\d", "/a/b"},
        {"http://user:secret@" + H + "/site/d.html", "/site/d.html"},
        {"ftp://" + H + "/site/e.html", "/site/e.html"}, // another scheme with a port: plain HTTP
        {"Gopher://" + H + "/", "/"},
    };
    for (const auto &C : Cases) {
        Server.ClearRequests();
        THTTPClient Fresh;
        Outcome(Fresh, C.URL); // 404 or not, the request is what counts here
        const auto Requests = Server.Requests();
        ASSERT_EQ(Requests.size(), 1u) << C.URL;
        EXPECT_EQ(Requests[0], ExpectedRequest(C.Target, H)) << C.URL;
    }
}

TEST_F(HTTPClient, HostNamesAreLookedUp)
{
    const std::string Named = "localhost:" + std::to_string(Server.Port());
    EXPECT_EQ(Outcome(Client, "http://" + Named + "/site/named.html"), FixtureSitePage);
    const auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0], ExpectedRequest("/site/named.html", Named));
}

TEST_F(HTTPClient, HostLineNamesThePortUnlessItIs80)
{
    const struct
    {
        const char *URL, *Host;
    } Cases[] = {
        {"http://example.com/x", "example.com"},
        {"http://example.com:80/x", "example.com"},
        {"http://example.com:0080/x", "example.com"},
        {"http://Example.COM:8080/x", "Example.COM:8080"},
        {"news://example.com:80/x", "example.com"},
        {"http://[::1]:8080/x", "[::1]:8080"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(HTTPRequest(C.URL), ExpectedRequest("/x", C.Host)) << C.URL;
}

TEST_F(HTTPClient, LaterFetchesSendTheMatchingCookies)
{
    ASSERT_EQ(Outcome(Client, URL("/cookies/set")), FixtureCookieBody);
    Outcome(Client, URL("/site/meta.html"));
    Outcome(Client, URL("/cookies/other"));
    THTTPClient Other; // cookies belong to their client
    Outcome(Other, URL("/site/meta.html"));

    const auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), 4u);
    EXPECT_EQ(Requests[0], ExpectedRequest("/cookies/set", Host()));
    EXPECT_EQ(Requests[1],
              ExpectedRequest("/site/meta.html", Host(), "site=8; rooted=2; aged=3; wide=6"));
    EXPECT_EQ(Requests[2],
              ExpectedRequest("/cookies/other", Host(), "plain=1; rooted=2; aged=3; wide=6"));
    EXPECT_EQ(Requests[3], ExpectedRequest("/site/meta.html", Host()));
}

TEST_F(HTTPClient, OnlySuccessStatusesGiveTheBody)
{
    Server.SetRoute("/no-number", FixtureRaw("HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nok"));
    Server.SetRoute("/short-number", FixtureRaw("HTTP/1.1 20 OK\r\nContent-Length: 2\r\n\r\nok"));
    Server.SetRoute("/no-reason", FixtureRaw("HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok"));
    Server.SetRoute("/no-reason-404", FixtureRaw("HTTP/1.0 404\r\nContent-Length: 2\r\n\r\nno"));
    const std::string Meta(FixtureMetaBody);
    using enum THTTPErrorKind;
    const struct
    {
        const char *Path;
        std::optional<std::string> Body; // none: the fetch fails
        THTTPErrorKind Kind = ErrorStatus;
        int Status = 0;
        const char *Reason = "", *Location = "";
    } Cases[] = {
        {"/status/200", Meta},
        {"/status/201", Meta},
        {"/status/203", Meta},
        {"/status/204", ""},
        {"/status/206", Meta},
        {"/status/299", Meta},
        {"/status/100", std::nullopt, ErrorStatus, 100, "Continue"},
        {"/status/301", std::nullopt, Redirect, 301, "Moved Permanently"},
        {"/status/302", std::nullopt, Redirect, 302, "Found"},
        {"/status/303", std::nullopt, Redirect, 303, "See Other"},
        {"/status/304", std::nullopt, ErrorStatus, 304, "Not Modified"},
        {"/status/307", std::nullopt, Redirect, 307, "Temporary Redirect"},
        {"/status/308", std::nullopt, Redirect, 308, "Permanent Redirect"},
        {"/status/399", std::nullopt, Redirect, 399},
        {"/status/400", std::nullopt, ErrorStatus, 400, "Bad Request"},
        {"/status/401", std::nullopt, ErrorStatus, 401, "Unauthorized"},
        {"/status/404", std::nullopt, ErrorStatus, 404, "Not Found"},
        {"/status/407", std::nullopt, ErrorStatus, 407, "Proxy Authentication Required"},
        {"/status/500", std::nullopt, ErrorStatus, 500, "Internal Server Error"},
        {"/status/600", std::nullopt, ErrorStatus, 600},
        {"/redirect", std::nullopt, Redirect, 302, "Found", "/site/meta.html"},
        {"/location", std::nullopt, Redirect, 200, "OK", "/site/meta.html"},
        {"/nowhere", std::nullopt, ErrorStatus, 404, "Not Found"},
        {"/no-number", std::nullopt, Malformed},
        {"/short-number", std::nullopt, Malformed},
        {"/no-reason", "ok"},
        {"/no-reason-404", std::nullopt, ErrorStatus, 404},
    };
    for (const auto &C : Cases) {
        if (C.Body) {
            EXPECT_EQ(Outcome(Client, URL(C.Path)), *C.Body) << C.Path;
            continue;
        }
        const auto Failure = FailureOf(Client, URL(C.Path));
        ASSERT_TRUE(Failure) << C.Path;
        EXPECT_EQ(Failure->Kind, C.Kind) << C.Path;
        EXPECT_EQ(Failure->Status, C.Status) << C.Path;
        if (*C.Reason) { // the fixture's phrase for a status that has one
            EXPECT_EQ(Failure->Reason, C.Reason) << C.Path;
        }
        EXPECT_EQ(Failure->Location, C.Location) << C.Path;
    }
}

TEST_F(HTTPClient, FailuresCarryTheHeadersThatExplainThem)
{
    const auto Answer = [](std::string_view Head) {
        return FixtureRaw("HTTP/1.1 " + std::string(Head) + "\r\nContent-Length: 2\r\n\r\nno",
                          TFixtureEnd::feKeepAlive);
    };
    using enum THTTPErrorKind;
    const struct
    {
        const char *Path;
        TFixtureResponse Response;
        THTTPErrorKind Kind;
        int Status;
        const char *Reason, *Location, *Server, *RetryAfter, *CfMitigated;
    } Cases[] = {
        {"/challenge", Answer("403 Forbidden\r\nServer: cloudflare\r\ncf-mitigated: challenge"),
         ErrorStatus, 403, "Forbidden", "", "cloudflare", "", "challenge"},
        {"/challenge-upper", Answer("403 Forbidden\r\nCF-Mitigated: challenge"), ErrorStatus, 403,
         "Forbidden", "", "", "", "challenge"},
        {"/slow-down", Answer("429 Too Many Requests\r\nRetry-After: 120\r\nServer: nginx"),
         ErrorStatus, 429, "Too Many Requests", "", "nginx", "120", ""},
        {"/unavailable",
         Answer("503 Service Unavailable\r\nRetry-After: Wed, 21 Oct 2015 07:28:00 GMT"),
         ErrorStatus, 503, "Service Unavailable", "", "", "Wed, 21 Oct 2015 07:28:00 GMT", ""},
        {"/moved", Answer("301 Moved Permanently\r\nLocation: https://example.com/\r\nServer: x"),
         Redirect, 301, "Moved Permanently", "https://example.com/", "x", "", ""},
        // An empty Location is still a Location: not followed, whatever the status.
        {"/empty-location", Answer("200 OK\r\nLocation:"), Redirect, 200, "OK", "", "", "", ""},
    };
    for (const auto &C : Cases) {
        Server.SetRoute(C.Path, C.Response);
        const auto Failure = FailureOf(Client, URL(C.Path));
        ASSERT_TRUE(Failure) << C.Path;
        EXPECT_EQ(Failure->Kind, C.Kind) << C.Path;
        EXPECT_EQ(Failure->Status, C.Status) << C.Path;
        EXPECT_EQ(Failure->Reason, C.Reason) << C.Path;
        EXPECT_EQ(Failure->Location, C.Location) << C.Path;
        EXPECT_EQ(Failure->Server, C.Server) << C.Path;
        EXPECT_EQ(Failure->RetryAfter, C.RetryAfter) << C.Path;
        EXPECT_EQ(Failure->CfMitigated, C.CfMitigated) << C.Path;
        EXPECT_EQ(Failure->ContentLength, 2u) << C.Path;
    }
}

TEST_F(HTTPClient, BodiesArriveByteForByteWhateverTheFraming)
{
    const std::string Gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    Server.SetRoute("/gzip",
                    FixtureAnswer(200, Gzipped, "text/html", "Content-Encoding: gzip\r\n"));
    Server.SetRoute("/http10", FixtureRaw("HTTP/1.0 200 OK\r\n\r\nold style"));
    Server.SetRoute("/trailer", FixtureRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "3\r\nabc\r\n0\r\nX-After: 1\r\n\r\n",
                                           TFixtureEnd::feStall));
    const struct
    {
        std::string Path, Body;
    } Cases[] = {
        {"/site/meta.html", std::string(FixtureSitePage)}, // Content-Length, kept alive
        {"/site/nometa.html", std::string(FixtureNoMetaPage)},
        {"/chunked", std::string(FixtureMetaBody)},
        {"/close", std::string(FixtureMetaBody)},
        {"/big?bytes=0", ""},
        {"/big?bytes=1048576", FixtureBigBody(1048576)},
        {"/big?bytes=3000001&transfer=chunked", FixtureBigBody(3000001)},
        {"/big?bytes=3000001&transfer=close", FixtureBigBody(3000001)},
        {"/gzip", Gzipped}, // no decompression
        {"/http10", "old style"},
        {"/trailer", "abc"}, // complete at the trailer's end, though the server stays silent
    };
    for (const auto &C : Cases) {
        const std::string Got = Outcome(Client, URL(C.Path));
        EXPECT_EQ(Got.size(), C.Body.size()) << C.Path << ": " << Got.substr(0, 200);
        EXPECT_TRUE(Got == C.Body) << C.Path;
    }
}

TEST_F(HTTPClient, BodiesCutShortFail)
{
    Server.SetRoute("/header-cut", FixtureRaw("HTTP/1.1 200 OK\r\nContent-Le"));
    Server.SetRoute("/silent", FixtureRaw(""));
    const std::size_t Sent = FixtureMetaBody.size();
    const struct
    {
        const char *Path;
        int Status;
        std::size_t BodyBytes;
        std::optional<std::uint64_t> ContentLength;
    } Cases[] = {
        {"/truncated", 200, Sent, Sent + 100},
        {"/truncated-chunked", 200, Sent, std::nullopt},
        {"/header-cut", 0, 0, std::nullopt}, // no status before the whole header
        {"/silent", 0, 0, std::nullopt},
    };
    for (const auto &C : Cases) {
        const auto Failure = FailureOf(Client, URL(C.Path));
        ASSERT_TRUE(Failure) << C.Path;
        EXPECT_EQ(Failure->Kind, THTTPErrorKind::CutShort) << C.Path;
        EXPECT_EQ(Failure->Status, C.Status) << C.Path;
        EXPECT_EQ(Failure->BodyBytes, C.BodyBytes) << C.Path;
        EXPECT_EQ(Failure->ContentLength, C.ContentLength) << C.Path;
    }
}

TEST_F(HTTPClient, BodiesBeyond64MiBFail)
{
    const std::string Limit = std::to_string(HTTPBodyLimit);
    const std::string Over = std::to_string(HTTPBodyLimit + 1);
    const struct
    {
        std::string Path;
        bool Fails;
    } Cases[] = {
        {"/big?bytes=" + Over, true}, // the server makes the largest body first
        {"/big?bytes=" + Limit, false},
        {"/big?bytes=" + Over + "&transfer=chunked", true},
        {"/big?bytes=" + Over + "&transfer=close", true},
    };
    for (const auto &C : Cases) {
        if (C.Fails) {
            const auto Failure = FailureOf(Client, URL(C.Path));
            ASSERT_TRUE(Failure) << C.Path;
            EXPECT_EQ(Failure->Kind, THTTPErrorKind::TooLarge) << C.Path;
            EXPECT_EQ(Failure->Status, 200) << C.Path;
            EXPECT_LE(Failure->BodyBytes, HTTPBodyLimit) << C.Path;
        } else {
            const std::string Got = Outcome(Client, URL(C.Path));
            EXPECT_EQ(Got.size(), HTTPBodyLimit) << C.Path << ": " << Got.substr(0, 200);
        }
    }
}

TEST_F(HTTPClient, OverlongLinesFail)
{
    const auto Answer = [](const std::string &StatusLine, const std::string &Headers) {
        return FixtureRaw(StatusLine + "\r\n" + Headers + "Content-Length: 2\r\n\r\nok",
                          TFixtureEnd::feKeepAlive);
    };
    const std::string Fill(HTTPLineLimit, 'x');
    const std::string Status = "HTTP/1.1 200 ";
    const std::string Field = "X-Fill: ";
    const struct
    {
        std::string Name;
        TFixtureResponse Response;
        bool Fails;
    } Cases[] = {
        {"/status-at-limit", Answer(Status + Fill.substr(Status.size()), ""), false},
        {"/status-over", Answer(Status + Fill.substr(Status.size() - 1), ""), true},
        {"/field-at-limit", Answer("HTTP/1.1 200 OK", Field + Fill.substr(Field.size()) + "\r\n"),
         false},
        {"/field-over", Answer("HTTP/1.1 200 OK", Field + Fill.substr(Field.size() - 1) + "\r\n"),
         true},
        {"/field-unended", FixtureRaw("HTTP/1.1 200 OK\r\n" + Fill + Fill, TFixtureEnd::feStall),
         true},
        {"/many-fields",
         Answer("HTTP/1.1 200 OK",
                [&] {
                    std::string Many;
                    while (Many.size() <= HTTPHeaderLimit)
                        Many += "X-Many: " + std::string(1000, 'y') + "\r\n";
                    return Many;
                }()),
         true},
        {"/chunk-line-over",
         FixtureRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;" + Fill +
                        "\r\nok\r\n0\r\n\r\n",
                    TFixtureEnd::feStall),
         true},
    };
    for (const auto &C : Cases) {
        Server.SetRoute(C.Name, C.Response);
        const TClock::time_point Start = TClock::now();
        if (C.Fails) {
            EXPECT_EQ(KindOf(FailureOf(Client, URL(C.Name))), THTTPErrorKind::Malformed) << C.Name;
        } else {
            EXPECT_EQ(Outcome(Client, URL(C.Name)), "ok") << C.Name;
        }
        EXPECT_LT(TClock::now() - Start, 4s) << C.Name << ": failed by its length, not a time-out";
    }
}

TEST_F(HTTPClient, TricklingAnswerLongerThanTheReadTimeoutSucceeds)
{
    const TClock::time_point Start = TClock::now();
    EXPECT_EQ(Outcome(Client, URL("/trickle")), FixtureMetaBody);
    EXPECT_GT(TClock::now() - Start, HTTPReadTimeout) << "the trickle must outlast one wait";
}

TEST_F(HTTPClient, StalledAnswerFailsAfterTheReadTimeout)
{
    const TClock::time_point Start = TClock::now();
    const auto Failure = FailureOf(Client, URL("/stall"));
    const auto Took = TClock::now() - Start;
    EXPECT_EQ(KindOf(Failure), THTTPErrorKind::TimeOut);
    EXPECT_GE(Took, HTTPReadTimeout - 100ms);
    EXPECT_LT(Took, HTTPReadTimeout + 7s);
}

TEST_F(HTTPClient, RefusedURLsFailBeforeAnyConnection)
{
    const std::string H = Host();
    const std::string Port = std::to_string(Server.Port());
    using enum THTTPErrorKind;
    const struct
    {
        std::string URL;
        THTTPErrorKind Kind = BadURL;
    } Cases[] = {
        {"https://" + H + "/site/a.html", HTTPS},
        {"HTTPS://" + H + "/site/a.html", HTTPS},
        {"gopher://127.0.0.1/site/a.html", UnsupportedScheme}, // another scheme needs a port
        {"http:///site/a.html"},
        {"http://:" + Port + "/site/a.html"},
        {"http://user:pass@:" + Port + "/site/a.html"},
        {"http://127.0.0.1:/site/a.html"},
        {"http://127.0.0.1:0/site/a.html"},
        {"http://127.0.0.1:65536/site/a.html"},
        {"http://127.0.0.1:" + Port + "x/site/a.html"},
        {"http://127.0.0.1:-" + Port + "/site/a.html"},
        {"http://127.0.0.1 :" + Port + "/site/a.html"},
        {"http://127.0.0.1\t:" + Port + "/site/a.html"},
        {"http://[::1:" + Port + "/site/a.html"},
        {H + "/site/a.html"},
        {"1http://" + H + "/site/a.html"},
        {"http://" + H + "/site/a.html\r\nX-Injected: 1"}, // would smuggle a header line in
        {"http://" + H + std::string("/site/a\0.html", 13)},
        {""},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(KindOf(FailureOf(Client, C.URL)), C.Kind) << ::testing::PrintToString(C.URL);
    EXPECT_EQ(Server.Connections(), 0u);
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(HTTPClient, ClosedPortFailsToConnect)
{
    const unsigned short Closed = FixtureClosedPort();
    EXPECT_EQ(KindOf(FailureOf(Client, "http://127.0.0.1:" + std::to_string(Closed) + "/")),
              THTTPErrorKind::Connect);
}

TEST_F(HTTPClient, CancelEndsAWaitingGetPromptly)
{
    std::atomic<bool> Cancel = false;
    auto Fetch =
        std::async(std::launch::async, [&] { return FailureOf(Client, URL("/stall"), &Cancel); });
    ASSERT_TRUE(Server.WaitForRequests(1, 20s));
    const TClock::time_point Cancelled = TClock::now();
    Cancel = true;
    ASSERT_EQ(Fetch.wait_for(3s), std::future_status::ready);
    EXPECT_LT(TClock::now() - Cancelled, 1s);
    EXPECT_EQ(KindOf(Fetch.get()), THTTPErrorKind::Cancelled);

    std::atomic<bool> Already = true;
    EXPECT_EQ(KindOf(FailureOf(Client, URL("/site/a.html"), &Already)), THTTPErrorKind::Cancelled);
}

TEST_F(HTTPClient, GetsRunAtOnceOnOneClientAndShareItsCookies)
{
    // As a click nested in another click's fetch: the outer one waits on its worker thread.
    auto Outer = std::async(std::launch::async, [&] { return Outcome(Client, URL("/slow")); });
    EXPECT_EQ(Outcome(Client, URL("/cookies/set")), FixtureCookieBody);
    EXPECT_EQ(Outcome(Client, URL("/site/inner.html")), FixtureSitePage);
    EXPECT_EQ(Outer.get(), FixtureMetaBody);
    const auto Requests = Server.Requests();
    EXPECT_EQ(Requests.size(), 3u);
    EXPECT_NE(
        std::find(Requests.begin(), Requests.end(),
                  ExpectedRequest("/site/inner.html", Host(), "site=8; rooted=2; aged=3; wide=6")),
        Requests.end());
}

TEST(HTTPResponseBody, PieceSizesDoNotChangeTheOutcome)
{
    const std::string Cases[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
        "2;a=b\r\nhe\r\n3\r\nllo\r\n0\r\nX-T: 1\r\n\r\n",
        "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\nhello until the end",
        "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\ncut",
        "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: "
        "chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
        "HTTP/1.1 404 Not Found\r\nServer: x\r\nContent-Le",
        "HTTP/1.1 429 Too Many\r\nRetry-After: 5\r\nContent-Length: 4\r\n\r\nno",
    };
    // The body, or the facts of the failure (its text may count the bytes received).
    const auto Judge = [](const std::string &Raw, std::size_t PieceSize) {
        TCookieStore Cookies;
        try {
            return HTTPResponseBody(Raw, "http://example.com/", Cookies, PieceSize);
        } catch (const THTTPError &Error) {
            const THTTPFailure &F = Error.Failure();
            return "failed: " + std::string(KindName(F.Kind)) + " " + std::to_string(F.Status) +
                   " " + F.Reason + " " + F.Location + " " + std::to_string(F.BodyBytes);
        }
    };
    for (const std::string &Raw : Cases) {
        const auto Whole = Judge(Raw, Raw.size());
        for (std::size_t PieceSize = 1; PieceSize < Raw.size(); ++PieceSize)
            ASSERT_EQ(Judge(Raw, PieceSize), Whole) << Raw << " in pieces of " << PieceSize;
    }
}

TEST(FixtureServer, SearchPagesKeepExactlyTheirKeptLinks)
{
    TFixtureServer Server;
    THTTPClient Client;
    const auto Links = [&](const std::string &Query) {
        const std::string Page = Client.Get(Server.BaseURL() + "/search?" + Query);
        std::vector<std::string> Kept;
        for (std::size_t At = Page.find("href=\""); At != std::string::npos;
             At = Page.find("href=\"", At + 1)) {
            const std::size_t Start = At + 6;
            const std::string Link = Page.substr(Start, Page.find('"', Start) - Start);
            if (IsResultLink(Link))
                Kept.push_back(Link);
        }
        return Kept;
    };
    EXPECT_EQ(Links("hl=en&q=metal"), Server.KeptLinks(1));
    EXPECT_EQ(Links("q=metal&hl=en&start=10&sa=N"), Server.KeptLinks(2));
    EXPECT_EQ(Server.KeptLinks(1).size(), 12u);
    EXPECT_EQ(Server.KeptLinks(2).size(), 8u);
    EXPECT_TRUE(Links("q=nolinks").empty());
    EXPECT_EQ(Links("q=nolinks&start=10"), Server.KeptLinks(2));
}

TCookieTime At(int Seconds)
{
    using namespace std::chrono;
    return sys_days(year(2024) / January / 1) + seconds(Seconds);
}

TEST(HTTPCookies, CommonRulesDecideWhatIsSent)
{
    const std::string InAnHour = "Mon, 01 Jan 2024 01:00:00 GMT";
    const struct
    {
        std::vector<std::string> SetCookies;
        const char *FromHost, *FromPath, *ToHost, *ToPath;
        int Later; // seconds after the cookies were set
        const char *Sent;
    } Cases[] = {
        {{"a=1"}, "www.example.com", "/", "www.example.com", "/", 0, "a=1"},
        {{"a=1"}, "WWW.Example.com", "/", "www.example.COM", "/x", 0, "a=1"},
        {{"a=1"}, "www.example.com", "/", "sub.www.example.com", "/", 0, ""}, // host-only
        {{"a=1"}, "www.example.com", "/", "example.com", "/", 0, ""},
        {{"a=1; Domain=example.com"}, "www.example.com", "/", "example.com", "/", 0, "a=1"},
        {{"a=1; Domain=.Example.com"}, "www.example.com", "/", "x.y.example.com", "/", 0, "a=1"},
        {{"a=1; Domain=example.com"}, "www.example.com", "/", "badexample.com", "/", 0, ""},
        {{"a=1; Domain=other.com"}, "www.example.com", "/", "other.com", "/", 0, ""},
        {{"a=1; Domain=www.example.com"}, "example.com", "/", "www.example.com", "/", 0, ""},
        {{"a=1; Domain=0.0.1"}, "10.0.0.1", "/", "10.0.0.1", "/", 0, ""}, // no suffixes of IPs
        {{"a=1; Domain=10.0.0.1"}, "10.0.0.1", "/", "10.0.0.1", "/", 0, "a=1"},
        {{"a=1"}, "h", "/docs/page.html", "h", "/docs", 0, "a=1"}, // default path /docs
        {{"a=1"}, "h", "/docs/page.html", "h", "/docs/x/y", 0, "a=1"},
        {{"a=1"}, "h", "/docs/page.html", "h", "/docsx", 0, ""},
        {{"a=1"}, "h", "/docs/page.html", "h", "/", 0, ""},
        {{"a=1"}, "h", "/page.html", "h", "/", 0, "a=1"},
        {{"a=1; Path=/docs/"}, "h", "/", "h", "/docs", 0, ""},
        {{"a=1; Path=/docs/"}, "h", "/", "h", "/docs/x", 0, "a=1"},
        {{"a=1; Path=docs"}, "h", "/other/p", "h", "/other", 0, "a=1"}, // invalid: default path
        {{"a=1; Path=/Docs"}, "h", "/", "h", "/docs", 0, ""},
        {{"a=1; Max-Age=60"}, "h", "/", "h", "/", 59, "a=1"},
        {{"a=1; Max-Age=60"}, "h", "/", "h", "/", 60, ""},
        {{"a=1; Max-Age=0"}, "h", "/", "h", "/", 0, ""},
        {{"a=1; Max-Age=-5"}, "h", "/", "h", "/", 0, ""},
        {{"a=1; Max-Age=1x"}, "h", "/", "h", "/", 999999, "a=1"}, // ignored: a session cookie
        {{"a=1; Max-Age=99999999999999999999999"}, "h", "/", "h", "/", 999999, "a=1"},
        {{"a=1; Expires=" + InAnHour}, "h", "/", "h", "/", 3599, "a=1"},
        {{"a=1; Expires=" + InAnHour}, "h", "/", "h", "/", 3600, ""},
        {{"a=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}, "h", "/", "h", "/", 0, ""},
        {{"a=1; Expires=someday"}, "h", "/", "h", "/", 0, "a=1"},
        {{"a=1; Max-Age=7200; Expires=Thu, 01 Jan 1970 00:00:00 GMT"},
         "h",
         "/",
         "h",
         "/",
         3600,
         "a=1"},
        {{"a=1; Expires=" + InAnHour + "; Max-Age=0"}, "h", "/", "h", "/", 0, ""},
        {{"a=1; Secure"}, "h", "/", "h", "/", 0, ""},
        {{"a=1; secure", "b=2; HttpOnly"}, "h", "/", "h", "/", 0, "b=2"},
        {{"a=1", "a=2"}, "h", "/", "h", "/", 0, "a=2"},
        {{"a=1", "b=2", "a=3"}, "h", "/", "h", "/", 0, "a=3; b=2"}, // keeps its first place
        {{"a=1; Path=/", "a=gone; Max-Age=0; Path=/"}, "h", "/", "h", "/", 0, ""},
        {{"a=1; Path=/", "a=2; Path=/docs"}, "h", "/", "h", "/docs", 0, "a=2; a=1"},
        {{"b=1; Path=/", "a=2; Path=/docs", "c=3; Path=/"},
         "h",
         "/",
         "h",
         "/docs/x",
         0,
         "a=2; b=1; c=3"},
        {{"novalue", "=1", "; a=1"}, "h", "/", "h", "/", 0, ""},
        {{" a = 1 ; Path = / "}, "h", "/x/y", "h", "/", 0, "a=1"},
        {{"a="}, "h", "/", "h", "/", 0, "a="},
        {{"a=b=c; Domain="}, "h", "/", "h", "/", 0, "a=b=c"},
        {{"a=" + std::string(TCookieStore::MaxCookieBytes, 'v')}, "h", "/", "h", "/", 0, ""},
    };
    for (const auto &C : Cases) {
        TCookieStore Store;
        for (const std::string &SetCookie : C.SetCookies)
            Store.Store(SetCookie, C.FromHost, C.FromPath, At(0));
        EXPECT_EQ(Store.Header(C.ToHost, C.ToPath, At(C.Later)), C.Sent)
            << ::testing::PrintToString(C.SetCookies) << " from " << C.FromHost << C.FromPath
            << " to " << C.ToHost << C.ToPath << " after " << C.Later << " s";
    }
}

TEST(HTTPCookies, StoreStaysBounded)
{
    TCookieStore Store;
    for (std::size_t I = 0; I <= TCookieStore::MaxCookies; ++I)
        Store.Store("c" + std::to_string(I) + "=1", "h", "/", At(0));
    const std::string Header = Store.Header("h", "/", At(0));
    EXPECT_EQ(Header.find("c0=1;"), std::string::npos) << "the oldest goes first";
    EXPECT_NE(Header.find("; c" + std::to_string(TCookieStore::MaxCookies) + "=1"),
              std::string::npos);
}

TEST(HTTPCookies, BoundsAreThoseBrowsersHold)
{
    // Many answers full of large cookies, as a hostile or careless site sends them: each
    // later request must still carry a Cookie line that servers take.
    TCookieStore Flooded;
    for (int Answer = 0; Answer < 55; ++Answer)
        for (int I = 0; I < 60; ++I)
            Flooded.Store("c" + std::to_string(Answer) + "x" + std::to_string(I) + "=" +
                              std::string(4000, 'v'),
                          "www.example.com", "/", At(0));
    const std::string Flood = Flooded.Header("www.example.com", "/", At(0));
    EXPECT_LE(Flood.size(), TCookieStore::MaxHeaderBytes);
    EXPECT_EQ(Flood.size(), 2 * std::string_view("c52x0=").size() + 2 * 4000 + 2)
        << "as many as fit: two of them";
    // The 180 newest are kept: from the 53rd answer's first cookie on.
    EXPECT_TRUE(Flood.starts_with("c52x0=vvv")) << Flood.substr(0, 20);
    EXPECT_EQ(Flood.find("; c52x1=vvv"), 6u + 4000u);

    // Per domain, the oldest beyond the bound goes; other domains keep theirs.
    TCookieStore Store;
    Store.Store("other=1", "other.example", "/", At(0));
    Store.Store("wide=1; Domain=example.com", "www.example.com", "/", At(0));
    for (std::size_t I = 0; I <= TCookieStore::MaxCookiesPerDomain; ++I)
        Store.Store("c" + std::to_string(I) + "=1", "www.example.com", "/", At(0));
    const std::string Host = Store.Header("www.example.com", "/", At(0));
    EXPECT_TRUE(Host.starts_with("wide=1; c1=1; c2=1;")) << Host.substr(0, 100);
    EXPECT_TRUE(Host.ends_with("; c" + std::to_string(TCookieStore::MaxCookiesPerDomain) + "=1"));
    EXPECT_EQ(Store.Header("other.example", "/", At(0)), "other=1");

    // An expired cookie makes room before a live one is dropped.
    TCookieStore Expiring;
    Expiring.Store("old=1; Max-Age=10", "h", "/", At(0));
    for (std::size_t I = 1; I <= TCookieStore::MaxCookiesPerDomain; ++I)
        Expiring.Store("c" + std::to_string(I) + "=1", "h", "/", At(20));
    EXPECT_TRUE(Expiring.Header("h", "/", At(20)).starts_with("c1=1; c2=1;"));

    // A cookie that does not fit stays out; a later one that fits still goes.
    TCookieStore Mixed;
    Mixed.Store("a=" + std::string(4000, 'a'), "h", "/", At(0));
    Mixed.Store("b=" + std::string(4000, 'b'), "h", "/", At(0));
    Mixed.Store("c=" + std::string(4000, 'c'), "h", "/", At(0));
    Mixed.Store("id=7", "h", "/", At(0));
    const std::string Sent = Mixed.Header("h", "/", At(0));
    EXPECT_TRUE(Sent.starts_with("a=aaa")) << Sent.substr(0, 20);
    EXPECT_TRUE(Sent.ends_with("bbb; id=7"));
    EXPECT_EQ(Sent.find("c=c"), std::string::npos);
}

TEST(HTTPCookies, ExpiresDatesParseByTheCookieDateRules)
{
    const struct
    {
        const char *Text;
        std::optional<std::int64_t> Epoch;
    } Cases[] = {
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"6 NOVEMBER 1994 8:49:37", 784111777},
        {"Wed, 01 Jan 2069 00:00:00 GMT", 3124224000},
        {"01 Jan 69 00:00:00", 3124224000},
        {"01 Jan 70 00:00:00", 0},
        {"29 Feb 2024 12:00:00", 1709208000},
        {"30 Feb 2024 12:00:00", std::nullopt},
        {"32 Jan 2024 00:00:00", std::nullopt},
        {"01 Jan 1600 00:00:00", std::nullopt},
        {"01 Jan 2024 24:00:00", std::nullopt},
        {"01 Jan 2024 00:60:00", std::nullopt},
        {"01 Jan 2024", std::nullopt},
        {"Jan 2024 00:00:00", std::nullopt},
        {"01 Foo 2024 00:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &C : Cases) {
        const auto Got = ParseCookieDate(C.Text);
        ASSERT_EQ(Got.has_value(), C.Epoch.has_value()) << C.Text;
        if (Got) {
            EXPECT_EQ(Got->time_since_epoch().count(), *C.Epoch) << C.Text;
        }
    }
}

} // namespace
