// The facts of a page that a site's owner checks for search engines: its title, the meta tags
// that describe it, its canonical link and language alternates, the character set it declares
// and its H1 headings, for the page report.
//
// The page is read by an HTML5 parser (gumbo), as a browser reads it: entities in attribute
// values and in the title are decoded, tags and attributes are found in any case and with any
// quoting, and elements of embedded SVG or MathML are not the page's. Attribute values that
// name something (name, property, http-equiv, rel) are compared without regard to the case of
// A-Z. Where a fact is given twice, the first in page order counts; MetaTags lists them all.
// Nothing here throws except std::bad_alloc.
#pragma once

#include <cstddef>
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

struct TPageFacts
{
    std::string Title{};         // the first title element's text, white space collapsed
    std::string Description{};   // content of meta name="description"
    std::string Keywords{};      // content of meta name="keywords"
    std::string Robots{};        // content of meta name="robots"
    std::string Canonical{};     // href of link rel="canonical", as written
    std::string OGTitle{};       // content of meta property="og:title"
    std::string OGDescription{}; // content of meta property="og:description"
    std::string Charset{};       // meta charset, or the charset of an http-equiv Content-Type
    std::vector<std::pair<std::string, std::string>> HrefLang{}; // (hreflang, href) of alternates
    std::size_t H1Count = 0;
    std::vector<TMetaTag> MetaTags{}; // every meta element, in page order
};

TPageFacts ReadPageFacts(std::string_view HTML);
