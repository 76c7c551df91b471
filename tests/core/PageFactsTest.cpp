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
    for (const auto &[Language, URL] : Facts.HrefLang)
        Text += "HrefLang " + Language + " " + URL + "\n";
    for (const TMetaTag &Tag : Facts.MetaTags)
        Text += "Meta name=" + Tag.Name + "|property=" + Tag.Property +
                "|http-equiv=" + Tag.HTTPEquiv + "|charset=" + Tag.Charset +
                "|itemprop=" + Tag.ItemProp + "|content=" + Tag.Content + "\n";
    return Text;
}

TEST(ReadPageFacts, ReadsTheFactsOfSmallPages)
{
    const struct
    {
        const char *Name;
        std::string_view HTML;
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

TEST(ReadPageFacts, ReadsWhatIsLeftOfBrokenPages)
{
    const struct
    {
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

} // namespace
