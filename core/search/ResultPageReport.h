// SearchReport: what a result page of a search turned out to be. It tells a page of results
// from the pages the engine shows instead (its cookie consent, its unusual-traffic check, a
// page that only asks for JavaScript), from a page that found nothing, and from a page whose
// results the search's link filter dropped; and it lists the engine's own results on the page
// with what the filter did to each, so that the user sees why the list holds what it holds.
//
// Use: for each page that a search loaded or tried to load, fill a TLoadedPage with what the
// page loader saw and call ReportPage with the parser's Hyperlinks of that page as the search
// read them, before its filter overwrote them. ReportPage is a pure function of the two: it
// reads the body afresh with its own parser and changes nothing.
//
// The engine's results are the A tags with a link that hold a result heading (an H3, or an
// element with role="heading" and aria-level="3"), or that lie inside one. Its ads and its blocks
// of videos, stories and the panel beside the results are told by the custom element names and
// ids that it has kept for years; class names are not looked at, since the engine changes them
// every few months. The sentences name the engine "Google", as the window does.
#pragma once

#include "SearchResults.h"
#include "StringList.h"

#include <array>
#include <string>
#include <vector>

struct TLoadedPage
{
    int Page = 1;             // 1 or 2: which result page of the search it is
    std::string RequestedURL; // the query URL the search asked for
    std::string FinalURL;     // the document's URL after the browser's redirects
    int HTTPStatus = 0;       // the main document's HTTP status, 0 when the loader does not know it
    bool LoadFailed = false;  // the loader reported the load as failed (a time-out included)
    std::string FailureReason; // the loader's words for the failure, empty when it gave none
    std::string Title;         // the document's title
    std::string BodyHTML;      // the body's outer HTML as the search parsed it (UTF-8)
};

// ReportPage gives the first of these that holds, tried in this order:
//   LoadFailed      the loader reported a failed load;
//   Captcha         the engine's unusual-traffic check: the final URL's path starts with
//                   "/sorry/" or its host with "sorry.google.", the status is 429, or the body
//                   holds its form (id="captcha-form"); its words alone do not count, since a
//                   search about them shows them too;
//   ConsentWall     the final URL's host starts with "consent.google.", or the body holds the
//                   consent form or the inline consent dialog's buttons on a page that has no
//                   results and is not a no-results page (the dialog can sit over either);
//   NoResults       no organic results, and the engine's words for a search that found nothing;
//   JavaScriptWall  no results, and the engine's page or words that ask for JavaScript (not a
//                   link to that page: every result page has one in its <noscript>);
//   AllFiltered     organic results, and the filter kept no link;
//   Results         the filter kept a link;
//   NotAResultPage  anything else.
enum class TPageVerdict
{
    Results,
    AllFiltered,
    NoResults,
    ConsentWall,
    Captcha,
    JavaScriptWall,
    LoadFailed,
    NotAResultPage
};

// What a result is: one of the engine's own ranking, an ad (inside an element with id "tads",
// "tadsb" or "bottomads" or with the attribute data-text-ad, or linking to its "/aclk"), or a
// feature (inside a g-scrolling-carousel, a g-section-with-header or a video-voyager, as
// videos and top stories are, in the answers to the questions people also ask, which carry the
// attribute data-q, or in the panel beside the results, id "rhs").
enum class TResultKind
{
    Organic,
    Ad,
    Feature
};

struct TRankedResult
{
    int Position = 0; // 1-based among the page's organic results, in page order; 0 for the others
    TResultKind Kind = TResultKind::Organic;
    std::string Title;  // the result's heading as plain text
    std::string Link;   // its href, read as the parser reads an A tag's link
    std::string Target; // where it leads (LinkTarget, ResultLinks.h)
    std::string Domain; // the host of Target, lower-cased; empty for a relative one
    TDropReason Reason = TDropReason::Kept; // what the search's filter did with it
    int ListedRank = 0; // the rank it has in the search's list, 0 when the filter dropped it
};

struct TPageReport
{
    TPageVerdict Verdict = TPageVerdict::NotAResultPage;
    int Page = 1;
    std::string RequestedURL;
    std::string FinalURL;
    int Links = 0;                               // entries of the parser's Hyperlinks
    std::array<int, DropReasonCount> ByReason{}; // entries per TDropReason, indexed by its value
    std::vector<TRankedResult> Results;          // the engine's results, in page order
    int Organic = 0;                             // of them of each kind
    int Ads = 0;
    int Features = 0;
    // For each link that the filter keeps, in page order, the kind of block it lies in: an ad
    // block, a block of features or the panel, or else Organic, whether or not it is a result.
    std::vector<TResultKind> KeptPlaces;
    std::string Text; // one sentence for the user
};

TPageReport ReportPage(const TLoadedPage &Page, const TStringList &Hyperlinks);
