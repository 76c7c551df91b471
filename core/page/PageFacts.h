// The facts of a page that a site's owner checks for search engines: its title, the meta tags
// that describe it, its canonical link and language alternates, the character set it declares,
// its headings and the types of its structured data, for the page report and the audit.
//
// The page is read by an HTML5 parser (gumbo), as a browser reads it: entities in attribute
// values and in the title are decoded, tags and attributes are found in any case and with any
// quoting, and elements of embedded SVG or MathML are not the page's. Attribute values that
// name something (name, property, http-equiv, rel) are compared without regard to the case of
// A-Z. Where a fact is given twice, the first in page order counts; MetaTags lists them all.
//
// Read as search engines read them: a canonical link and language alternates count only from
// link elements in the head and from the response's Link header (which comes first, as it
// arrives first); Open Graph written as meta name="og:..." counts for a property that no
// meta property="og:..." gives. The JSON-LD of every script of type application/ld+json
// gives its @type values, those inside @graph too; a script that does not parse is named in
// StructuredDataErrors and the others still count.
//
// The parser's memory is bounded by PageFactsMemoryLimit: a page that needs more (thousands of
// open formatting elements rebuilt for every block, for one) throws TPageFactsError. Nothing
// else here throws except std::bad_alloc.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One meta element with the attributes that say what it is; an absent attribute is empty.
struct TMetaTag
{
    std::string Name{};
    std::string Property{};
    std::string HTTPEquiv{};
    std::string Charset{};
    std::string ItemProp{};
    std::string Content{};
};

// A heading of the outline, H1 to H3.
struct THeading
{
    int Level = 1;
    std::string Text{}; // white space collapsed, cut at HeadingTextLimit bytes
};

inline constexpr std::size_t HeadingLimit = 100;
inline constexpr std::size_t HeadingTextLimit = 300;
inline constexpr std::size_t PageFactsMemoryLimit = 64 * 1024 * 1024;

using THeaderFields = std::span<const std::pair<std::string, std::string>>;

struct TPageFacts
{
    std::string Title{};         // the first title element's text, white space collapsed
    std::string Description{};   // content of meta name="description"
    std::string Keywords{};      // content of meta name="keywords"
    std::string Robots{};        // content of meta name="robots"
    std::string Canonical{};     // href of link rel="canonical", as written
    std::string OGTitle{};       // content of Open Graph's og:title
    std::string OGDescription{}; // content of Open Graph's og:description
    std::string Charset{};       // meta charset, or the charset of an http-equiv Content-Type
    std::vector<std::pair<std::string, std::string>> HrefLang{}; // (hreflang, href) of alternates
    std::size_t H1Count = 0;
    std::vector<TMetaTag> MetaTags{}; // every meta element, in page order
    std::string OGImage{};            // content of Open Graph's og:image
    // (property, content) of every Open Graph tag: those by property= in page order, then those
    // by name= whose property none of the first gives.
    std::vector<std::pair<std::string, std::string>> OpenGraph{};
    // (name, content) of every meta tag whose name or property starts with "twitter:".
    std::vector<std::pair<std::string, std::string>> TwitterCard{};
    std::string FirstH1{};            // the first H1's text
    std::vector<THeading> Headings{}; // the first HeadingLimit of H1 to H3, in page order
    std::vector<std::string> StructuredDataTypes{};  // @type values of the JSON-LD, each once
    std::vector<std::string> StructuredDataErrors{}; // a sentence for each script that failed
};

// The page cannot be read within PageFactsMemoryLimit.
class TPageFactsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Headers are the response's fields with names lower-cased, as FetchPage gives them; only
// "link" is read.
TPageFacts ReadPageFacts(std::string_view HTML, THeaderFields Headers = {});
