// ResultLinks: the links of a result page read as a user would follow them. A result page writes
// its links as HTML does (entities in attribute values) and, on its pages without JavaScript,
// wrapped in its own redirect "/url?q=TARGET&sa=U...". These functions undo both, and tell the
// engine's own links (its search, its ads' redirect) from the links to other sites.
//
// All functions take and give bytes; none throws, and malformed text is given back as it is.
#pragma once

#include <string>
#include <string_view>

// The parts of a link that its reading needs. A relative link ("/search?q=x", "page.html") has
// no host.
struct TURLParts
{
    std::string Host;       // lower-cased, without user and port
    std::string_view Path;  // up to its query or fragment
    std::string_view Query; // after "?" up to the fragment
};
TURLParts SplitURL(std::string_view URL);

// Text with the character references of HTML decoded: "&amp;", "&lt;", "&gt;", "&quot;",
// "&apos;", "&nbsp;" (to U+00A0) and every numeric one (to UTF-8); any other "&" stays.
std::string DecodeEntities(std::string_view Text);

// Whether Host is one of the engine's web hosts: "google.TLD" or "www.google.TLD".
bool IsEngineHost(std::string_view Host);

// Where Link leads: its entities decoded and, for the engine's redirect "/url?q=X" or
// "/url?url=X" (relative or on an engine host), X percent-decoded; a redirect that wraps another
// is unwrapped too.
std::string LinkTarget(std::string_view Link);

// Whether Target is the engine's own search ("/search", relative or on an engine host), as the
// links of related searches, "Images for ..." and further pages are.
bool IsEngineSearch(std::string_view Target);
// Whether Target goes through the engine's ad redirect ("/aclk", "/pagead/aclk").
bool IsAdRedirect(std::string_view Target);
