/*
 * Tests ReadPageFacts, which reads the title, meta tags, links, headings and JSON-LD types from
 * HTML, and optionally from response headers, into a TPageFacts. Helpers such as Described,
 * SearchEngineFacts and Outline flatten the facts into text, so that one EXPECT_EQ shows every
 * fact that differs. The cases cover quoting and entity forms, duplicates, what belongs to the
 * head, broken and cut-off pages, the limits on the number and length of headings, and the
 * TPageFactsError thrown where a page would need too much memory.
 */
#include "PageFacts.h"

#include <gtest/gtest.h>

namespace {

using namespace std::literals;

// Every fact on a line of its own, so that a failing case shows which fact differs.
std::string Described(const TPageFacts &Facts)
{
    std::string Text = "Title=" + Facts.Title + "\nDescription=" + Facts.Description +
                       "\nKeywords=" + Facts.Keywords + "\nRobots=" + Facts.Robots +
                       "\nCanonical=" + Facts.Canonical + "\nOGTitle=" + Facts.OGTitle +
                       "\nOGDescription=" + Facts.OGDescription + "\nCharset=" + Facts.Charset +
                       "\nH1Count=" + std::to_string(Facts.H1Count) + "\n";
    // The hreflang entries and the meta tags are listed in order, so a change of order shows up as
    // a difference.
    for (const auto &[Language, URL] : Facts.HrefLang)
        Text += "HrefLang " + Language + " " + URL + "\n";
    // All six fields of each tag are printed, even when empty, so a value that lands in the wrong
    // field is caught.
    for (const TMetaTag &Tag : Facts.MetaTags)
        Text += "Meta name=" + Tag.Name + "|property=" + Tag.Property +
                "|http-equiv=" + Tag.HTTPEquiv + "|charset=" + Tag.Charset +
                "|itemprop=" + Tag.ItemProp + "|content=" + Tag.Content + "\n";
    return Text;
}

// The rows expect the first title, description, keywords and canonical to win while every meta tag
// is still listed. A repeated attribute keeps its first value, title whitespace collapses, and the
// charset comes out of an http-equiv content without its quotes and spaces. Content inside a
// template and an SVG title are not read. A rel list that contains canonical still counts, and a
// meta tag in the body still counts.
TEST(ReadPageFacts, ReadsTheFactsOfSmallPages)
{
    const struct
    {
        const char *Name;
        std::string_view HTML;
        // Fields left out of the designated initializer stay default, so each row also asserts
        // that every unnamed fact is empty.
        TPageFacts Expected;
    } Cases[] = {
        {"a full head in double quotes",
         R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Shop</title>
<meta name="description" content="Shoes for all">
<meta name="keywords" content="shoes, boots">
<meta name="robots" content="index, follow">
<link rel="canonical" href="https://shop.example/">
<meta property="og:title" content="Shop on the web">
<meta property="og:description" content="All the shoes">
<meta itemprop="price" content="12">
<link rel="alternate" hreflang="de" href="https://shop.example/de/">
<link rel="alternate" hreflang="x-default" href="https://shop.example/">
</head><body><h1>One</h1><div><h1>Two</h1></div></body></html>)",
         {.Title = "Shop",
          .Description = "Shoes for all",
          .Keywords = "shoes, boots",
          .Robots = "index, follow",
          .Canonical = "https://shop.example/",
          .OGTitle = "Shop on the web",
          .OGDescription = "All the shoes",
          .Charset = "utf-8",
          .HrefLang = {{"de", "https://shop.example/de/"}, {"x-default", "https://shop.example/"}},
          .H1Count = 2,
          .MetaTags = {{.Charset = "utf-8"},
                       {.Name = "description", .Content = "Shoes for all"},
                       {.Name = "keywords", .Content = "shoes, boots"},
                       {.Name = "robots", .Content = "index, follow"},
                       {.Property = "og:title", .Content = "Shop on the web"},
                       {.Property = "og:description", .Content = "All the shoes"},
                       {.ItemProp = "price", .Content = "12"}}}},
        {"content before name, href before rel",
         R"(<head><meta content="Backwards" name="description">
<link href="/here" rel="canonical"><meta content="b" property="og:title"></head>)",
         {.Description = "Backwards",
          .Canonical = "/here",
          .OGTitle = "b",
          .MetaTags = {{.Name = "description", .Content = "Backwards"},
                       {.Property = "og:title", .Content = "b"}}}},
        {"single quotes and no quotes",
         "<head><meta name='keywords' content='a, \"b\"'><meta name=robots content=noindex>"
         "<link rel=canonical href=/c></head>",
         {.Keywords = "a, \"b\"",
          .Robots = "noindex",
          .Canonical = "/c",
          .MetaTags = {{.Name = "keywords", .Content = "a, \"b\""},
                       {.Name = "robots", .Content = "noindex"}}}},
        {"entities in values and the title",
         "<title>Fish &amp; Chips &lt;3</title><meta name=\"description\" "
         "content=\"Caf&eacute; &quot;Bar&quot; &#x41;&#66; &copy 2024\">"
         "<link rel=\"canonical\" href=\"/a?x=1&amp;y=2\">",
         {.Title = "Fish & Chips <3",
          .Description = "Caf\u00e9 \"Bar\" AB \u00a9 2024",
          .Canonical = "/a?x=1&y=2",
          .MetaTags = {{.Name = "description", .Content = "Caf\u00e9 \"Bar\" AB \u00a9 2024"}}}},
        {"upper-case tags, attributes and names",
         R"(<HTML><HEAD><TITLE>LOUD</TITLE><META NAME="DESCRIPTION" CONTENT="Up">
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; CHARSET=ISO-8859-1">
<META PROPERTY="OG:Description" CONTENT="og up"><LINK REL="Canonical" HREF="/UP">
<LINK REL="ALTERNATE" HREFLANG="FR" HREF="/fr"></HEAD><BODY><H1>X</H1></BODY></HTML>)",
         {.Title = "LOUD",
          .Description = "Up",
          .Canonical = "/UP",
          .OGDescription = "og up",
          .Charset = "ISO-8859-1",
          .HrefLang = {{"FR", "/fr"}},
          .H1Count = 1,
          .MetaTags = {{.Name = "DESCRIPTION", .Content = "Up"},
                       {.HTTPEquiv = "Content-Type", .Content = "text/html; CHARSET=ISO-8859-1"},
                       {.Property = "OG:Description", .Content = "og up"}}}},
        {"duplicates: the first counts, every tag is listed",
         R"(<title>First</title><title>Second</title>
<meta name="description" content="one"><meta name="description" content="two">
<meta name="robots" content="" ><meta name="robots" content="noindex">
<meta name="keywords" name="ignored" content="k">
<link rel="canonical" href="/1"><link rel="canonical" href="/2">)",
         {.Title = "First",
          .Description = "one",
          .Keywords = "k",
          .Canonical = "/1",
          .MetaTags = {{.Name = "description", .Content = "one"},
                       {.Name = "description", .Content = "two"},
                       {.Name = "robots", .Content = ""},
                       {.Name = "robots", .Content = "noindex"},
                       {.Name = "keywords", .Content = "k"}}}},
        {"a head without meta tags",
         "<html><head><title>\n  Plain\n\t page  </title><link rel=\"stylesheet\" href=\"s.css\">"
         "</head><body><p>text</p></body></html>",
         {.Title = "Plain page"}},
        {"the charset of an http-equiv in its quoted form",
         R"(<meta http-equiv="content-type" content="text/html;charset = 'windows-1252' ">)",
         {.Charset = "windows-1252",
          .MetaTags = {{.HTTPEquiv = "content-type",
                        .Content = "text/html;charset = 'windows-1252' "}}}},
        {"what is not the page's own: SVG titles, templates, alternates without hreflang",
         R"(<head><template><meta name="description" content="later"></template>
<link rel="alternate" href="/feed" type="application/rss+xml">
<link rel="Alternate Canonical" hreflang="en" href="/en"></head>
<body><svg><title>Drawing</title></svg><meta name="description" content="in the body"></body>)",
         {.Description = "in the body",
          .Canonical = "/en",
          .HrefLang = {{"en", "/en"}},
          .MetaTags = {{.Name = "description", .Content = "in the body"}}}},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Described(ReadPageFacts(C.HTML)), Described(C.Expected)) << C.Name;
}

// Only the description is checked here.
TEST(ReadPageFacts, ReadsWhatIsLeftOfBrokenPages)
{
    const struct
    {
        // The sv suffix keeps embedded NULs; a plain pointer would end the view at the first NUL.
        // A NUL before the tag does not stop the read, and one inside a value becomes U+FFFD
        // (bytes EF BF BD).
        std::string_view HTML;
        const char *Description;
    } Cases[] = {
        {"", ""},
        {"\0<meta name=description content=\"after\0a NUL\">"sv, "after\xef\xbf\xbd"
                                                                 "a NUL"},
        // A tag that the page's end cuts off is no tag.
        {"<meta name=\"description\" content=\"never closed", ""},
        {"<meta name=description content=x", ""},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ReadPageFacts(C.HTML).Description, C.Description) << C.HTML;
}

// The facts that search engines read differently from a plain reading of the tags.
std::string SearchEngineFacts(const TPageFacts &Facts)
{
    std::string Text = "Canonical=" + Facts.Canonical + "\nOGTitle=" + Facts.OGTitle +
                       "\nOGDescription=" + Facts.OGDescription + "\nOGImage=" + Facts.OGImage +
                       "\n";
    for (const auto &[Language, URL] : Facts.HrefLang)
        Text += "HrefLang " + Language + " " + URL + "\n";
    // The expected text lists og:image before og:title although the page gives og:title first, so
    // these entries are not in page order.
    for (const auto &[Property, Content] : Facts.OpenGraph)
        Text += "OpenGraph " + Property + "=" + Content + "\n";
    for (const auto &[Name, Content] : Facts.TwitterCard)
        Text += "Twitter " + Name + "=" + Content + "\n";
    return Text;
}

// The rows expect a property to win over a name for Open Graph, so og:image is /p.png, and a
// property named twitter: to count as a Twitter card. Canonical and hreflang links count only in
// the head: body text opens the body, and a link between "</head>" and "<body>" stays in the head.
// In the Link header, the first canonical wins over the head's, an alternate needs an hreflang,
// quoted commas and semicolons do not split, and a header named "linked" is ignored.
TEST(ReadPageFacts, ReadsLinksAndOpenGraphAsSearchEnginesDo)
{
    const struct
    {
        const char *Name;
        std::string_view HTML;
        // Header names are given in lower case; two "link" entries are read as one list, de before
        // fr.
        std::vector<std::pair<std::string, std::string>> Headers;
        std::string_view Expected;
    } Cases[] = {
        {"Open Graph by name where no property gives it",
         R"(<head><meta name="og:title" content="By name"><meta name="OG:Image" content="/n.png">
<meta property="og:image" content="/p.png"><meta name="twitter:card" content="summary">
<meta property="twitter:title" content="T"></head>)",
         {},
         "Canonical=\nOGTitle=By name\nOGDescription=\nOGImage=/p.png\n"
         "OpenGraph og:image=/p.png\nOpenGraph og:title=By name\n"
         "Twitter twitter:card=summary\nTwitter twitter:title=T\n"},
        {"alternates and a canonical in the body do not count",
         R"(<html><head><link rel="canonical" href="/head">
<link rel="alternate" hreflang="de" href="/de"><link rel="alternate" hreflang="fr" href="/fr">
</head><body><p>text</p><link rel="alternate" hreflang="it" href="/it">
<link rel="canonical" href="/body"></body></html>)",
         {},
         "Canonical=/head\nOGTitle=\nOGDescription=\nOGImage=\n"
         "HrefLang de /de\nHrefLang fr /fr\n"},
        {"a canonical only in the body is none",
         R"(<title>t</title><p>first text opens the body</p><link rel="canonical" href="/late">)",
         {},
         "Canonical=\nOGTitle=\nOGDescription=\nOGImage=\n"},
        {"a link between the head's end and the body goes into the head",
         R"(<html><head></head><link rel="alternate" hreflang="en" href="/en"><body></body>)",
         {},
         "Canonical=\nOGTitle=\nOGDescription=\nOGImage=\nHrefLang en /en\n"},
        {"the Link header comes before the head",
         R"(<head><link rel="canonical" href="/head"></head>)",
         {{"link", R"(<https://a.example/>; rel="canonical", <https://a.example/de>;)"
                   R"( rel=alternate; hreflang=de, <x.css>; rel="stylesheet")"},
          {"link", R"(<https://a.example/fr>; rel="alternate"; hreflang="fr";)"
                   R"( title="a; b, c", <https://a.example/feed>; rel=alternate)"},
          {"linked", "<https://a.example/no>; rel=canonical"}},
         "Canonical=https://a.example/\nOGTitle=\nOGDescription=\nOGImage=\n"
         "HrefLang de https://a.example/de\nHrefLang fr https://a.example/fr\n"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(SearchEngineFacts(ReadPageFacts(C.HTML, C.Headers)), C.Expected) << C.Name;
}

std::string Outline(const TPageFacts &Facts)
{
    // FirstH1 goes on the first line with the count, and each heading follows on a line of its
    // own.
    std::string Text = "H1Count=" + std::to_string(Facts.H1Count) + " FirstH1=" + Facts.FirstH1;
    for (const THeading &Heading : Facts.Headings)
        Text += "\nH" + std::to_string(Heading.Level) + " " + Heading.Text;
    return Text;
}

TEST(ReadPageFacts, OutlinesTheHeadingsInPageOrder)
{
    // Heading text joins the text of child elements and collapses whitespace. The expected outline
    // holds h1 to h3 in page order and leaves the h4 out.
    EXPECT_EQ(Outline(ReadPageFacts(R"(<body><h2>Before</h2><h1> The <b>main</b>
 heading </h1><div><h3>Deep <span>inside</span></h3></div><h4>not</h4><h1>Second</h1>)")),
              "H1Count=2 FirstH1=The main heading\nH2 Before\nH1 The main heading\n"
              "H3 Deep inside\nH1 Second");

    std::string Many;
    for (int I = 0; I < 150; ++I)
        Many += "<h2>h</h2>";
    // 150 h2 headings come before the only h1, which sits past the cap on listed headings.
    const TPageFacts Facts = ReadPageFacts(Many + "<h1>" + std::string(400, 'x') + "</h1>");
    // At most 100 headings are kept, while H1Count still counts the h1 beyond that cap.
    EXPECT_EQ(Facts.Headings.size(), 100u);
    EXPECT_EQ(Facts.H1Count, 1u);
    // FirstH1 is cut to 300 bytes.
    EXPECT_EQ(Facts.FirstH1, std::string(300, 'x'));
    // A cut never splits a character: 299 bytes of "x", then the two bytes of "\u00e9".
    EXPECT_EQ(ReadPageFacts("<h1>" + std::string(299, 'x') + "\u00e9</h1>").FirstH1,
              std::string(299, 'x'));
}

// Types come from top-level objects, arrays and @graph, whether @graph holds an object or an
// array, in first-seen order and each only once. The nested author's "Person" is not collected,
// and neither is a script without the JSON-LD type. The type attribute matches without regard to
// case or the spaces around it. Errors count JSON-LD scripts from 1, and both a trailing comma and
// an empty script are errors.
TEST(ReadPageFacts, ReadsTheTypesOfJSONLD)
{
    const struct
    {
        const char *Name;
        std::string_view HTML;
        std::vector<std::string> Types;
        std::vector<std::string> Errors;
    } Cases[] = {
        {"one object, a type list, an @graph, repeated types once",
         R"(<head><script type="application/ld+json">{"@context":"https://schema.org",
"@type":"Organization","name":"A"}</script>
<script type=" Application/LD+JSON ">{"@graph":[{"@type":"WebSite"},
{"@type":["WebPage","ItemPage"],"author":{"@type":"Person"}},{"@type":"Organization"}]}</script>
</head><body><script type="application/ld+json">[{"@type":"BreadcrumbList"},
{"@graph":{"@type":"Event"}}]</script><script>var x = {"@type": "NotLD"};</script></body>)",
         {"Organization", "WebSite", "WebPage", "ItemPage", "BreadcrumbList", "Event"},
         {}},
        {"a broken script is named, the others count",
         R"(<script type="application/ld+json">{"@type": "Product",}</script>
<script type="application/ld+json">{"@type":"Recipe"}</script>
<script type="application/ld+json"></script>)",
         {"Recipe"},
         {"JSON-LD script 1 is not JSON and gives no type",
          "JSON-LD script 3 is not JSON and gives no type"}},
    };
    for (const auto &C : Cases) {
        const TPageFacts Facts = ReadPageFacts(C.HTML);
        EXPECT_EQ(Facts.StructuredDataTypes, C.Types) << C.Name;
        EXPECT_EQ(Facts.StructuredDataErrors, C.Errors) << C.Name;
    }
}

TEST(ReadPageFacts, EndsWithAReasonWhereTheParserWouldNeedTooMuchMemory)
{
    // Formatting elements that a paragraph's end closes stay active and are rebuilt,
    // attributes and all, in every paragraph that follows: 2047 of them and 1024 paragraphs
    // would take most of a gigabyte.
    std::string Page = "<body><p>";
    // 2047 formatting elements are opened inside the first paragraph.
    for (int I = 0; I < 2047; ++I)
        Page += "<b class=c" + std::to_string(I) + " id=i>";
    // Each new "<p>" closes the previous paragraph, so by the comment above all 2047 elements are
    // rebuilt 1024 times.
    for (int I = 0; I < 1024; ++I)
        Page += "<p>x";
    // The throw is the expected path; reaching FAIL means the budget was not enforced.
    try {
        ReadPageFacts(Page);
        FAIL() << "the facts of a page beyond the budget were read";
    } catch (const TPageFactsError &Error) {
        // The exact message is checked, since it is the reason a user sees.
        EXPECT_STREQ(Error.what(), "the page is too deeply nested to read");
    }
    // The next page is read as usual.
    EXPECT_EQ(ReadPageFacts("<title>after</title>").Title, "after");
}

} // namespace
