// What the audit and the page report say of a fetched page beyond its facts: the way it took,
// whether a search engine would index it and why not, where its canonical link points, and
// which of the typed keywords it uses where. Each verdict is a short text for a cell of the
// audit's table or a line of the page report. Nothing here throws except std::bad_alloc.
#pragma once

#include "PageFacts.h"
#include "PageFetch.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// "200", "301 > 200": the status of every answer in order; a hop from https to http is marked
// " (to http)" after its status.
std::string HopsText(std::span<const THop> Hops);

// Where the canonical link points, resolved against the page's final URL: "self" when that is
// the page itself (its fragment aside), the URL it points to, or "none".
std::string CanonicalText(std::string_view Canonical, std::string_view FinalURL);

// Why a search engine would leave the page out of its index, every reason in this order and
// joined by "; ": "status 404", "noindex in the meta robots", "noindex in the X-Robots-Tag
// header", "canonical to <url>". Empty when it would index it. Headers' names are lower-case.
std::string NotIndexableReasons(int Status, THeaderFields Headers, const TPageFacts &Facts,
                                std::string_view FinalURL);

// Which of Keywords appear, in any case of A-Z, in the title, the description, the first H1
// and the URL: "title: a, b; description: a; H1: none; URL: b".
std::string KeywordsInText(std::span<const std::string> Keywords, const TPageFacts &Facts,
                           std::string_view URL);

// The JSON-LD types, joined by ", ", then the scripts that did not parse: "Organization,
// WebSite; 1 script not JSON"; "none" for a page without JSON-LD.
std::string StructuredDataText(const TPageFacts &Facts);

// "og:title, og:image", or what of those two is missing: "og:title; no og:image".
std::string OpenGraphText(const TPageFacts &Facts);

// Why URL, as a user typed it, cannot be fetched for a page report, in one sentence; empty
// when it is an http or https URL with a host.
std::string URLProblem(std::string_view URL);
