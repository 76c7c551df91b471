/*
 * Drives TvxHTMLParser through its HTML line list and Parse, watching the result through the
 * handlers it raises and the Parsed record it fills. TLoggedParser attaches every found-event
 * handler and turns each call into a "kind:argument" line, so a test compares a whole event
 * sequence at once. Tests cover the character scanner, handlers that detach, attach or replace the
 * lines while a parse runs, titles kept open across parses, meta, image, frame and link filing,
 * and the static attribute helpers. Many checks are repeated with a parser that has no handlers,
 * since that one reads lines another way and must reach the same Parsed result. A final test holds
 * parses of random documents against the literal reading through DifferenceFromLiteral.
 */
#include "vxHTMLParser.h"
#include "Text.h"
#include "vxHTMLParserLiteral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using TLines = std::vector<std::string>;

// Adds the lines in order; an empty vector gives an empty list, which Parse is expected to treat
// as a document with no events.
TStringList MakeList(const TLines &Lines)
{
    TStringList List;
    for (const std::string &Line : Lines)
        List.Add(Line);
    return List;
}

// A parser with every event attached, each call written to Events as "kind:argument". Its
// handlers point at it, so it stays where it was made.
struct TLoggedParser
{
    TvxHTMLParser Parser;
    TLines Events;

    // Copying is deleted because the four handlers capture this: a copy's parser would keep
    // logging into the original's Events.
    TLoggedParser(const TLoggedParser &) = delete;
    TLoggedParser &operator=(const TLoggedParser &) = delete;
    TLoggedParser()
    {
        // Log returns a handler bound to one kind, e.g. Log("tag") turns a found tag "b" into the
        // event "tag:b". Only the pointer Kind is kept, so it must be a string literal or outlive
        // the parser.
        const auto Log = [this](const char *Kind) {
            return [this, Kind](TvxHTMLParser &, const std::string &Text) {
                Events.push_back(std::string(Kind) + ":" + Text);
            };
        };
        Parser.OnFoundText = Log("text");
        Parser.OnFoundTag = Log("tag");
        Parser.OnFoundComment = Log("comment");
        Parser.OnFoundHyperlink = Log("link");
    }

    // Clears Events first so each call returns only this document's events; the Parser itself,
    // with its Parsed result and any title still open, is reused from the previous call.
    TLines Parse(const TLines &Lines)
    {
        Events.clear();
        Parser.HTML = MakeList(Lines);
        Parser.Parse();
        return Events;
    }
};

// Events is the full expected log in order, so any extra, missing or reordered event fails the
// case.
struct TScanCase
{
    const char *Name;
    TLines Lines;
    TLines Events;
};

TEST(vxHTMLParserTest, ScannerSplitsTextTagsAndCommentsAcrossLines)
{
    // As the comment cases show, a comment's text is what lies between its first four and last
    // three characters, trimmed: "!-- note --" gives "note", and a tag of seven characters or
    // fewer, such as "!-- x--", gives an empty comment.
    const std::vector<TScanCase> Cases = {
        {"text and tags", {"a<b>c"}, {"text:a", "tag:b", "text:c"}},
        {"adjacent tags report no empty text", {"<p><i>"}, {"tag:p", "tag:i"}},
        {"line breaks add nothing to text", {"Hello", "world<p>"}, {"text:Helloworld", "tag:p"}},
        {"line breaks add nothing to a tag", {"<a", "href=x>"}, {"tag:ahref=x"}},
        {"empty lines are skipped", {"", "x", "", "<br>", ""}, {"text:x", "tag:br"}},
        {"a '<' inside a tag restarts it", {"<a <b>"}, {"tag:b"}},
        {"runs of '<' keep only the last", {"x<<<", "<i>y"}, {"text:x", "tag:i", "text:y"}},
        {"'>' outside a tag is text", {"a > b<p>c>d"}, {"text:a > b", "tag:p", "text:c>d"}},
        {"a tag ends at its first '>'", {"<a>>"}, {"tag:a", "text:>"}},
        {"empty tag", {"<>"}, {"tag:"}},
        {"tag still open at the end is dropped", {"text<a href=", "x"}, {"text:text"}},
        {"a tab does not end a tag name", {"<a\thref=x>"}, {"tag:a\thref=x"}},
        {"comment with blanks", {"<!-- note -->"}, {"comment:note"}},
        {"comment without blanks calls nothing", {"<!--note-->"}, {}},
        {"comment ends at a '>'", {"<!-- a > b -->"}, {"comment:", "text: b -->"}},
        {"comment across lines", {"<!-- one", "two -->"}, {"comment:onetwo"}},
        {"comments of up to 7 characters are empty",
         {"<!--><!-- --><!-- x-->"},
         {"comment:", "comment:", "comment:"}},
        {"link of an unlisted scheme",
         {"<a href=\"news://x\">"},
         {"tag:a href=\"news://x\"", "link:news://x"}},
    };
    for (const TScanCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Name << ": " << testing::PrintToString(Case.Lines));
        // A fresh parser per case, so no open title or earlier result carries from one case into
        // the next.
        TLoggedParser Logged;
        EXPECT_EQ(Logged.Parse(Case.Lines), Case.Events);
    }
}

TEST(vxHTMLParserTest, MarksAreFoundAtEveryPlaceOfALine)
{
    // The scanner looks at a line in blocks; a tag at any offset, before a text of any
    // length, must come out the same.
    for (std::size_t Before = 0; Before < 140; ++Before)
        for (std::size_t After : {0, 1, 14, 15, 16, 17, 47, 63, 64, 65, 130}) {
            // Each line is Before 'h's, then "><<a>b>", then After 't's: the leading '>' is text,
            // the first '<' is dropped by the second, and the '>' after b is text again. After
            // takes lengths on both sides of 16 and 64, and Before runs up to 140.
            const std::string Head(Before, 'h');
            const std::string Tail(After, 't');
            TLoggedParser Logged;
            ASSERT_EQ(Logged.Parse({Head + "><<a>b>" + Tail}),
                      (TLines{"text:" + Head + ">", "tag:a", "text:b>" + Tail}))
                << "before " << Before << ", after " << After;
        }
    // Short lines are read in smaller pieces: a tag at every place of every short line.
    for (std::size_t Length = 2; Length <= 20; ++Length)
        for (std::size_t Open = 0; Open + 1 < Length; ++Open)
            for (std::size_t Close = Open + 1; Close < Length; ++Close) {
                // For Length 5, Open 1 and Close 3 the line is "x<x>x" and the expected events are
                // text "x", tag "x", text "x"; a text event is pushed only when its run is
                // non-empty, since the scanner reports no empty text.
                std::string Line(Length, 'x');
                Line[Open] = '<';
                Line[Close] = '>';
                TLines Expected;
                if (Open > 0)
                    Expected.push_back("text:" + std::string(Open, 'x'));
                Expected.push_back("tag:" + std::string(Close - Open - 1, 'x'));
                if (Close + 1 < Length)
                    Expected.push_back("text:" + std::string(Length - Close - 1, 'x'));
                TLoggedParser Logged;
                ASSERT_EQ(Logged.Parse({Line}), Expected) << Line;
            }
}

TEST(vxHTMLParserTest, OnParsingIsCalledBeforeEachCharacterOfNonEmptyLines)
{
    TvxHTMLParser Parser;
    Parser.HTML = MakeList({"<a href=x>y", "", "z"});
    // Each call records its line, the line count and the links found so far: the link of
    // the A tag is filed only once its ">" has been announced and scanned.
    std::vector<std::vector<int>> Calls;
    Parser.OnParsing = [&Calls](TvxHTMLParser &Sender, int Lines, int Total) {
        // Each record holds the line argument, the total argument and the number of links filed at
        // the moment of the call.
        Calls.push_back({Lines, Total, Sender.Parsed.Hyperlinks.Count()});
    };
    Parser.Parse();
    std::vector<std::vector<int>> Expected(10, {1, 3, 0});
    Expected.push_back({1, 3, 1});
    Expected.push_back({3, 3, 1});
    EXPECT_EQ(Calls, Expected);
}

TEST(vxHTMLParserTest, AHandlerMayDetachOnParsingWhileItRuns)
{
    TvxHTMLParser Parser;
    Parser.HTML = MakeList({"abc<p>def"});
    int Calls = 0;
    // Detaching at the second call must stop further calls without cutting the scan short: Calls
    // stays 2 and both text runs still arrive.
    Parser.OnParsing = [&Calls](TvxHTMLParser &Sender, int, int) {
        if (++Calls == 2)
            Sender.OnParsing = nullptr;
    };
    TLines Texts;
    Parser.OnFoundText = [&Texts](TvxHTMLParser &, const std::string &Text) {
        Texts.push_back(Text);
    };
    Parser.Parse();
    EXPECT_EQ(Calls, 2);
    EXPECT_EQ(Texts, (TLines{"abc", "def"}));
}

TEST(vxHTMLParserTest, OnFoundTextAttachedInsideARunGetsTheWholeRun)
{
    // OnParsing attaches OnFoundText at its N-th call, inside the run "abcd".
    for (const int At : {1, 2, 3, 5}) {
        // In both layouts call 5 comes just before '<', so the handler is attached as the run
        // ends; at every At it must receive the run as one text "abcd", never only a tail such as
        // "cd".
        for (const TLines &Lines : {TLines{"abcd<p>"}, TLines{"ab", "cd<p>"}}) {
            TvxHTMLParser Parser;
            TLines Texts;
            int Calls = 0;
            Parser.OnParsing = [&](TvxHTMLParser &Sender, int, int) {
                if (++Calls == At)
                    Sender.OnFoundText = [&Texts](TvxHTMLParser &, const std::string &Text) {
                        Texts.push_back(Text);
                    };
            };
            Parser.HTML = MakeList(Lines);
            Parser.Parse();
            EXPECT_EQ(Texts, TLines{"abcd"})
                << "attached at call " << At << " of " << Lines.size() << " lines";
        }
    }
}

TEST(vxHTMLParserTest, AHandlerMayChangeTheLinesWhileTheyAreParsed)
{
    TLoggedParser Logged;
    // The replacement takes the logger's place, so no text is logged. The text "a" is raised at
    // "<b>" and swaps the lines; the old first line still yields tags b and c, then scanning goes
    // on with "<i>", the second new line, and "<d>" and "<e>" are never read.
    Logged.Parser.OnFoundText = [](TvxHTMLParser &Sender, const std::string &) {
        Sender.HTML = MakeList({"ignored", "<i>"});
    };
    // The text of the first line replaces the lines: the rest of the first line is still
    // scanned, and then the second of the new lines.
    EXPECT_EQ(Logged.Parse({"a<b>" + std::string(100, 'x') + "<c>", "<d>", "<e>"}),
              (TLines{"tag:b", "tag:c", "tag:i"}));
    // With the tag logger replaced as well, clearing the list at the first tag must end the parse
    // with no text, comment or link event.
    Logged.Parser.OnFoundTag = [](TvxHTMLParser &Sender, const std::string &) {
        Sender.HTML.Clear();
    };
    EXPECT_EQ(Logged.Parse({"<b><c>", "<d>"}), TLines{});
}

struct TTitleCase
{
    const char *Name;
    TLines Lines;
    // Title is the expected Parsed.Title after the whole parse; Events is the expected log of the
    // logging parser.
    std::string Title;
    TLines Events;
};

// The titles of documents parsed in turn by one parser without handlers, which reads a line
// its own way while the title is closed.
TLines BareTitles(const std::vector<TLines> &Documents)
{
    // One parser is reused across Documents, so a title left open in one document carries into the
    // next, as OpenTitleCarriesIntoTheNextParse expects.
    TvxHTMLParser Parser;
    TLines Titles;
    for (const TLines &Lines : Documents) {
        Parser.HTML = MakeList(Lines);
        Parser.Parse();
        Titles.push_back(Parser.Parsed.Title);
    }
    return Titles;
}

TEST(vxHTMLParserTest, TitleCollectsTextAndInnerTags)
{
    // While a title is open, text runs do not reach OnFoundText and each one replaces what was
    // gathered, while inner tags are appended with their brackets: "Foo <b>bar</b> baz" ends as "
    // baz". A tag closes the title when it starts with "/title" in any case, so "/title x" closes
    // it but "x/title" does not.
    const std::vector<TTitleCase> Cases = {
        {"plain", {"<title>Foo</title>"}, "Foo", {"tag:title", "tag:/title"}},
        {"each text run replaces the title",
         {"<title>Foo <b>bar</b> baz</title>"},
         " baz",
         {"tag:title", "tag:/title"}},
        {"inner tags are appended",
         {"<title><b></i></title>"},
         "<b></i>",
         {"tag:title", "tag:/title"}},
        {"any case", {"<TITLE>Foo</Title>"}, "Foo", {"tag:TITLE", "tag:/Title"}},
        {"closing tag with attributes", {"<title>a</title x>"}, "a", {"tag:title", "tag:/title x"}},
        {"text after the title is reported",
         {"<title>a</title>b<p>"},
         "a",
         {"tag:title", "tag:/title", "text:b", "tag:p"}},
        {"a tag holding /TITLE leaves the title open",
         {"<title>a<x/title>"},
         "",
         {"tag:title", "tag:x/title"}},
        {"titles across lines, after text on the same line",
         {"x<title>a", "b<b>", "c</title>d<title>e</title>"},
         "e",
         {"text:x", "tag:title", "tag:/title", "text:d", "tag:title", "tag:/title"}},
    };
    for (const TTitleCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Name << ": " << testing::PrintToString(Case.Lines));
        TLoggedParser Logged;
        // The logging parser and BareTitles must agree on the title, since the handler-less parser
        // reads the line its own way while no title is open.
        EXPECT_EQ(Logged.Parse(Case.Lines), Case.Events);
        EXPECT_EQ(Logged.Parser.Parsed.Title, Case.Title);
        EXPECT_EQ(BareTitles({Case.Lines}), TLines{Case.Title});
    }
}

TEST(vxHTMLParserTest, OpenTitleCarriesIntoTheNextParse)
{
    TLoggedParser Logged;
    EXPECT_EQ(Logged.Parse({"<title>Foo<b>"}), (TLines{"tag:title"}));
    EXPECT_EQ(Logged.Parser.Parsed.Title, "");
    // The second document starts inside the title, so its first tag is collected too.
    EXPECT_EQ(Logged.Parse({"<i></title>"}), (TLines{"tag:/title"}));
    // "Foo<b>" survives the first parse without reaching Title, which stays empty until "</title>"
    // in the second document; the handler-less parser must match both results.
    EXPECT_EQ(Logged.Parser.Parsed.Title, "Foo<b><i>");
    EXPECT_EQ(BareTitles({{"<title>Foo<b>"}, {"<i></title>"}}), (TLines{"", "Foo<b><i>"}));
}

TEST(vxHTMLParserTest, TextAtTheEndClosesAnOpenTitle)
{
    TLoggedParser Logged;
    Logged.Parse({"<title>Foo<b>"});
    // The final text run leaves the title before it is handled, so it is ordinary text.
    EXPECT_EQ(Logged.Parse({"bar"}), (TLines{"text:bar"}));
    // What the title gathered stays, and a later closing tag still takes it.
    EXPECT_EQ(Logged.Parse({"<b>x</title>"}), (TLines{"tag:b", "text:x", "tag:/title"}));
    // The "<b>" and "x" after "bar" are not gathered, since "bar" left the title; the closing tag
    // still stores what was held, "Foo<b>".
    EXPECT_EQ(Logged.Parser.Parsed.Title, "Foo<b>");
    EXPECT_EQ(BareTitles({{"<title>Foo<b>"}, {"bar"}, {"<b>x</title>"}}),
              (TLines{"", "", "Foo<b>"}));
}

struct TMetaCase
{
    const char *Tag;
    std::string Keyword;
    std::string Description;
};

TEST(vxHTMLParserTest, MetaTakesValueThenContent)
{
    // The name value matches "keyword" or "description" in any case of name or value, with single
    // or double quotes; an unquoted name=keyword is expected to match only when it ends the tag.
    // The value comes from CONTENT or VALUE in upper case only, CONTENT wins in either order, and
    // a later meta tag overwrites an earlier one.
    const std::vector<TMetaCase> Cases = {
        {R"(<meta name="keyword" CONTENT="a, b">)", "a, b", ""},
        {R"(<meta name="keywords" CONTENT="a">)", "", ""},
        {R"(<meta name="keyword" content="a">)", "", ""},
        {R"(<META NAME="Description" CONTENT="About it">)", "", "About it"},
        {R"(<meta name='keyword' VALUE='v'>)", "v", ""},
        {R"(<meta name="keyword" VALUE="v" CONTENT="c">)", "c", ""},
        {R"(<meta name="keyword" CONTENT="c" VALUE="v">)", "c", ""},
        {R"(<meta name="keyword" VALUE="v" content="c">)", "v", ""},
        {R"(<meta name=keyword CONTENT="k">)", "", ""},
        {R"(<meta CONTENT="k" name=keyword>)", "k", ""},
        {R"(<meta name="keyword" CONTENT="a"><meta name="keyword" CONTENT="b">)", "b", ""},
    };
    for (const TMetaCase &Case : Cases) {
        SCOPED_TRACE(Case.Tag);
        // A fresh parser per case; the last case puts both meta tags in one line to show the
        // overwrite.
        TvxHTMLParser Parser;
        Parser.HTML = MakeList({Case.Tag});
        Parser.Parse();
        EXPECT_EQ(Parser.Parsed.Keyword, Case.Keyword);
        EXPECT_EQ(Parser.Parsed.Description, Case.Description);
    }
}

TEST(vxHTMLParserTest, PictureAndFrameSources)
{
    TvxHTMLParser Parser;
    Parser.HTML = MakeList({R"(<img title=src src="x.gif"><IMG SRC='a.png'><img>)",
                            R"(<frame src="f.htm"><FRAMESET><frame name=x>)"});
    Parser.Parse();
    // The first img's src is found at the first "src" in the tag, which is the title's value, so
    // "src " is filed with its trailing blank; an img without src still files an empty entry.
    // FRAMESET files nothing, while a frame without src files "".
    EXPECT_EQ(Parser.Parsed.Images, (TStringList{"src ", "a.png", ""}));
    EXPECT_EQ(Parser.Parsed.FramePages, (TStringList{"f.htm", ""}));
}

TEST(vxHTMLParserTest, ParseResetsTheResultAndKeepsDocumentOrder)
{
    TLoggedParser Logged;
    // The first parse fills links, images and a keyword; the second must find them all cleared,
    // with the repeated "b" kept as separate entries in document order.
    Logged.Parse({R"(<a href="http://a/x.htm"><img src=p.gif><meta name="keyword" CONTENT="k">)"});
    EXPECT_EQ(Logged.Parse({"<a href=b>", "<A HREF=c>", "<a href=b>"}),
              (TLines{"tag:a href=b", "tag:A HREF=c", "tag:a href=b"}));
    const TParsed &Parsed = Logged.Parser.Parsed;
    EXPECT_EQ(Parsed.Hyperlinks, (TStringList{"b", "c", "b"}));
    EXPECT_EQ(Parsed.Locallinks, (TStringList{"b", "c", "b"}));
    EXPECT_EQ(Parsed.HTTPlinks.Count() + Parsed.HTML.Remote.Count() + Parsed.Images.Count(), 0);
    EXPECT_EQ(Parsed.Keyword, "");

    // An empty document raises nothing and still clears the links of the previous parse.
    EXPECT_EQ(Logged.Parse({}), TLines{});
    EXPECT_EQ(Logged.Parser.Parsed.Hyperlinks.Count(), 0);
}

TEST(vxHTMLParserTest, MalformedInputParsesWhole)
{
    TLoggedParser Logged;
    // Two lines of one megabyte of '<' restart a tag at every character and end with a tag still
    // open, so nothing is reported.
    const std::string Megabyte(1 << 20, '<');
    EXPECT_EQ(Logged.Parse({Megabyte, Megabyte}), TLines{});

    // 100000 unclosed "<a href=\"" openings: each '<' restarts the tag, so only the last survives
    // as "a href=\"x", and its link drops the unmatched quote.
    std::string Hrefs;
    for (int I = 0; I < 100000; ++I)
        Hrefs += "<a href=\"";
    EXPECT_EQ(Logged.Parse({Hrefs + "x>"}), (TLines{"tag:a href=\"x"}));
    EXPECT_EQ(Logged.Parser.Parsed.Hyperlinks, TStringList{"x"});

    const std::string Long(1 << 20, 'x');
    // One tag spans two one-megabyte lines: its event is both lines joined without the brackets,
    // and the link joins the two runs of 'x' because the quote closes after the second run.
    const TLines OneTag = {"<a href=\"" + Long, Long + "\" title=" + Long + ">"};
    const TLines Events = Logged.Parse(OneTag);
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0], "tag:" + OneTag[0].substr(1) + OneTag[1].substr(0, OneTag[1].size() - 1));
    EXPECT_EQ(Logged.Parser.Parsed.Hyperlinks, TStringList{Long + Long});
}

struct TAttributeCase
{
    std::string_view Tag;
    std::string_view Name;
    std::string Attribute;
};

TEST(vxHTMLParserTest, GetAttributeTakesTheFirstOccurrenceOfTheName)
{
    // The expected results run from the first match of the name in any case, which need not be a
    // whole word, through a blank outside quotes (kept) or to the end of the tag; a '>' ends it
    // even inside quotes, and an empty name or tag gives "".
    const std::vector<TAttributeCase> Cases = {
        {R"(img title=src src="x.gif")", "src", "src "},
        {R"(a href="page.htm" target=x)", "href", R"(href="page.htm" )"},
        {R"(a href="a b.htm" x)", "HREF", R"(href="a b.htm" )"},
        {"A HREF=X", "href", "HREF=X"},
        {"a href=x", "href", "href=x"},
        {R"(a x="1>2" y)", "x", R"(x="1>)"},
        {"a b", "c", ""},
        {"a href", "", ""},
        {"", "href", ""},
    };
    for (const TAttributeCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << "tag «" << Case.Tag << "», name «" << Case.Name << "»");
        EXPECT_EQ(TvxHTMLParser::GetAttribute(Case.Tag, Case.Name), Case.Attribute);
    }
}

TEST(vxHTMLParserTest, AttributeValueAndTextBetween)
{
    // A double-quoted value yields its inside, and a single-quoted one likewise; an unquoted value
    // runs from '=' to the end with any trailing blank, text without '=' comes back whole, and an
    // unclosed quote runs to the end.
    const std::vector<std::pair<std::string_view, std::string>> Values = {
        {R"(href="page.htm" )", "page.htm"},
        {"href='page.htm'", "page.htm"},
        {"href=page.htm ", "page.htm "},
        {"href", "href"},
        {R"(x="a'b")", "a'b"},
        {R"(x='a"b')", "b'"},
        {"x=a=b", "a=b"},
        {"x=\"open", "open"},
        {"", ""},
    };
    for (const auto &[Text, Value] : Values) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(TvxHTMLParser::AttributeValue(Text), Value);
    }
    // TextBetween returns what lies between the first and second mark; with one mark it returns
    // the rest, with none the whole text, so "a'b'c'd" gives "b".
    const std::vector<std::pair<std::string_view, std::string>> Between = {
        {"'abc'", "abc"}, {"x'abc", "abc"}, {"abc", "abc"}, {"''", ""}, {"a'b'c'd", "b"}, {"", ""},
    };
    for (const auto &[Text, Result] : Between) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(TvxHTMLParser::TextBetween(Text, '\''), Result);
    }
}

// Every list a link can land in, by the name used in the table below.
std::vector<std::pair<std::string, const TStringList *>> LinkLists(const TParsed &Parsed)
{
    std::vector<std::pair<std::string, const TStringList *>> Lists = {
        {"EMails", &Parsed.EMails},
        {"HTTPlinks", &Parsed.HTTPlinks},
        {"FTPlinks", &Parsed.FTPlinks},
        {"Locallinks", &Parsed.Locallinks},
    };
    // Each of the eight local/remote pairs adds two named lists, such as "Image.Local" and
    // "Image.Remote", so a case's Lists can name either half.
    const std::pair<std::string, const TLocalRemote *> Pairs[] = {
        {"HTML", &Parsed.HTML}, {"Image", &Parsed.Image},     {"Media", &Parsed.Media},
        {"Java", &Parsed.Java}, {"ActiveX", &Parsed.ActiveX}, {"ASP", &Parsed.ASP},
        {"PHP", &Parsed.PHP},   {"PERL", &Parsed.PERL},
    };
    for (const auto &[Name, Pair] : Pairs) {
        Lists.emplace_back(Name + ".Local", &Pair->Local);
        Lists.emplace_back(Name + ".Remote", &Pair->Remote);
    }
    return Lists;
}

struct TLinkCase
{
    std::string Tag;
    std::string Link;
    std::vector<std::string> Lists; // besides Hyperlinks; "OnFoundHyperlink" for the event
};

TEST(vxHTMLParserTest, LinksAreFiledByFileTypeAndScheme)
{
    const std::vector<TLinkCase> Cases = {
        {R"(<a href="http://host/dir/page.html?x=1">)",
         "http://host/dir/page.html?x=1",
         {"HTML.Remote", "HTTPlinks"}},
        {R"(<a href="pics/a.gif">)", "pics/a.gif", {"Image.Local", "Locallinks"}},
        {R"(<a href="http://host/dir/">)", "http://host/dir/", {"HTTPlinks"}},
        {R"(<a href="https://host/a.php">)",
         "https://host/a.php",
         {"PHP.Local", "OnFoundHyperlink"}},
        {R"(<a href="mailto:someone">)", "mailto:someone", {"EMails"}},
        {R"(<a href="MailTo:a.b@host.com">)", "MailTo:a.b@host.com", {"EMails"}},
        {R"(<a href="mailto:x@host.htm">)", "mailto:x@host.htm", {"HTML.Local", "EMails"}},
        {R"(<a href="see mailto:ab">)", "see mailto:ab", {"EMails"}},
        {R"(<a href="ftp://host/file.zip">)", "ftp://host/file.zip", {"FTPlinks"}},
        {R"(<a href="ftp://host/setup.cab">)",
         "ftp://host/setup.cab",
         {"ActiveX.Local", "FTPlinks"}},
        {R"(<a href="index.php3">)", "index.php3", {"PHP.Local", "Locallinks"}},
        {R"(<a href="Index.pHp">)", "Index.pHp", {"PHP.Local", "Locallinks"}},
        {R"(<a href="INDEX.HtMl">)", "INDEX.HtMl", {"HTML.Local", "Locallinks"}},
        {R"(<a href="x.phtml">)", "x.phtml", {"HTML.Local", "Locallinks"}},
        {R"(<a href="page.php?u=a/b">)", "page.php?u=a/b", {"Locallinks"}},
        {R"(<a href="a.htm?b=c.gif">)", "a.htm?b=c.gif", {"HTML.Local", "Locallinks"}},
        {R"(<a href="a?b.htm">)", "a?b.htm", {"Locallinks"}},
        {"<a name=top>", "", {"Locallinks"}},
        {"<a href=page.htm target=x>", "page.htm ", {"HTML.Local", "Locallinks"}},
        {"<a href=pic.gif target=x>", "pic.gif ", {"Locallinks"}},
        {"<A HREF='HTTP://HOST/PIC.JPEG'>", "HTTP://HOST/PIC.JPEG", {"Image.Remote", "HTTPlinks"}},
        {R"(<a href="http://host/v/movie.Mpeg">)",
         "http://host/v/movie.Mpeg",
         {"Media.Remote", "HTTPlinks"}},
        {R"(<a href="scripts/app.js">)", "scripts/app.js", {"Java.Local", "Locallinks"}},
        {R"(<a href="Applet.CLASS">)", "Applet.CLASS", {"Java.Local", "Locallinks"}},
        {R"(<a href="http://host/default.asp">)",
         "http://host/default.asp",
         {"ASP.Remote", "HTTPlinks"}},
        {R"(<a href="cgi-bin/run.cgi">)", "cgi-bin/run.cgi", {"PERL.Local", "Locallinks"}},
        {R"(<a href="tool.pl">)", "tool.pl", {"PERL.Local", "Locallinks"}},
        {R"(<a href="news://host/x.gif">)",
         "news://host/x.gif",
         {"Image.Local", "OnFoundHyperlink"}},
        {R"(<a href="c:\dir\file.gif">)", R"(c:\dir\file.gif)", {"Image.Local", "Locallinks"}},
        {R"(<a href="dir.gif\file">)", R"(dir.gif\file)", {"Locallinks"}},
        {R"(<a href="http://host/x.htm:80">)", "http://host/x.htm:80", {"HTTPlinks"}},
        {R"x(<a href="javascript:go('a.htm')">)x",
         "javascript:go('a.htm')",
         {"HTML.Local", "Locallinks"}},
    };
    for (const TLinkCase &Case : Cases) {
        SCOPED_TRACE(Case.Tag);
        TvxHTMLParser Parser;
        TLines Reported;
        Parser.OnFoundHyperlink = [&Reported](TvxHTMLParser &Sender, const std::string &Link) {
            // The filing comes before the link is appended to Hyperlinks.
            EXPECT_EQ(Sender.Parsed.Hyperlinks.Count(), 0);
            Reported.push_back(Link);
        };
        Parser.HTML = MakeList({Case.Tag});
        Parser.Parse();
        // Each tag here carries one A tag, so Hyperlinks must hold exactly its link; an A tag
        // without href still files an empty link.
        EXPECT_EQ(Parser.Parsed.Hyperlinks, TStringList{Case.Link});
        const auto Listed = [&Case](const std::string &Name) {
            return std::find(Case.Lists.begin(), Case.Lists.end(), Name) != Case.Lists.end();
        };
        EXPECT_EQ(Reported, Listed("OnFoundHyperlink") ? TLines{Case.Link} : TLines{});
        for (const auto &[Name, List] : LinkLists(Parser.Parsed)) {
            // EMails holds the link without its first seven characters, the length of "mailto:",
            // so "mailto:someone" is filed as "someone"; every list not named in the case must
            // stay empty.
            const TStringList Expected = !Listed(Name)      ? TStringList{}
                                         : Name == "EMails" ? TStringList{Case.Link.substr(7)}
                                                            : TStringList{Case.Link};
            EXPECT_EQ(*List, Expected) << "list " << Name;
        }
        // A parser without handlers reads tags its own way, and must file the same.
        TvxHTMLParser Bare;
        Bare.HTML = Parser.HTML;
        Bare.Parse();
        // The whole Parsed record is compared, so any list filed differently by the handler-less
        // reading fails.
        EXPECT_EQ(Bare.Parsed, Parser.Parsed);
    }
}

// Lines joined by "|", so that a list reads as one text in a failure.
std::string Joined(const TStringList &List)
{
    // An empty list gives "", and a single entry comes back unchanged.
    std::string Text;
    for (const std::string &Line : List)
        Text += (Text.empty() ? "" : "|") + Line;
    return Text;
}

// What a read tag does, seen from outside: the document Before + "<" + name + Rest + ">" +
// After must give Expected through Effect.
struct TReadTagCase
{
    std::string_view Name;
    std::string Before;
    std::string Rest;
    std::string After;
    // Effect also receives the comments taken from the events, since a comment leaves no trace in
    // Parsed.
    std::function<std::string(const TvxHTMLParser &, const TLines &Comments)> Effect;
    std::string Expected;
};

TEST(vxHTMLParserTest, EveryReadTagNameIsReadInEachReadingOfALine)
{
    const std::vector<TReadTagCase> Cases = {
        {"A", "", " href=x", "",
         [](const TvxHTMLParser &P, const TLines &) { return Joined(P.Parsed.Hyperlinks); }, "x"},
        {"IMG", "", " src=x", "",
         [](const TvxHTMLParser &P, const TLines &) { return Joined(P.Parsed.Images); }, "x"},
        {"FRAME", "", " src=x", "",
         [](const TvxHTMLParser &P, const TLines &) { return Joined(P.Parsed.FramePages); }, "x"},
        {"META", "", R"( NAME="KEYWORD" CONTENT="x")", "",
         [](const TvxHTMLParser &P, const TLines &) { return P.Parsed.Keyword; }, "x"},
        {"!--", "", " x --", "",
         [](const TvxHTMLParser &, const TLines &Comments) { return Comments.at(0); }, "x"},
        {"TITLE", "", "", "x</title>",
         [](const TvxHTMLParser &P, const TLines &) { return P.Parsed.Title; }, "x"},
        {"/TITLE", "<title>x", "", "",
         [](const TvxHTMLParser &P, const TLines &) { return P.Parsed.Title; }, "x"},
    };
    // Every name in ReadTagNames must have a case, so a read tag name added without one fails this
    // assertion.
    for (const std::string_view Name : TvxHTMLParser::ReadTagNames) {
        const auto Case = std::find_if(Cases.begin(), Cases.end(),
                                       [Name](const TReadTagCase &C) { return C.Name == Name; });
        ASSERT_NE(Case, Cases.end()) << "no case for the read tag name " << Name;
        std::string Lower(Name);
        std::string Mixed(Name);
        // Mixed keeps even positions as given and lowers odd ones: "TITLE" becomes "TiTlE" and
        // "/TITLE" becomes "/tItLe".
        for (std::size_t I = 0; I < Lower.size(); ++I) {
            Lower[I] = LowerChar(Lower[I]);
            Mixed[I] = I % 2 == 0 ? Mixed[I] : Lower[I];
        }
        // At the start of a line, past the first block of a long line, after a title on the
        // same line (which a parser without handlers reads on in the title's way), and with a
        // line break inside the tag.
        for (const std::string &Spelled : {std::string(Name), Lower, Mixed})
            for (const std::string &Head :
                 {std::string(), std::string(100, 'h'), std::string("<title>t</title>")})
                for (const bool Broken : {false, true}) {
                    // For TITLE with an empty Head and no break the line is "<TITLE>x</title>";
                    // when Broken, the "<" ends the first line and the name starts the second.
                    const std::string Open = Head + Case->Before + "<";
                    const std::string Close = Spelled + Case->Rest + ">" + Case->After;
                    const TLines Lines = Broken ? TLines{Open, Close} : TLines{Open + Close};
                    SCOPED_TRACE(testing::PrintToString(Lines));
                    TLoggedParser Logged;
                    Logged.Parse(Lines);
                    TLines Comments;
                    for (const std::string &Event : Logged.Events)
                        if (Event.starts_with("comment:"))
                            Comments.push_back(Event.substr(8));
                    EXPECT_EQ(Case->Effect(Logged.Parser, Comments), Case->Expected)
                        << "with every handler";
                    // A comment shows only through its handler.
                    TvxHTMLParser Parser;
                    Comments.clear();
                    // Only the comment case attaches a handler, so every other case goes through
                    // the handler-less reading.
                    if (Name == "!--")
                        Parser.OnFoundComment = [&Comments](TvxHTMLParser &,
                                                            const std::string &Comment) {
                            Comments.push_back(Comment);
                        };
                    Parser.HTML = MakeList(Lines);
                    Parser.Parse();
                    EXPECT_EQ(Case->Effect(Parser, Comments), Case->Expected)
                        << "with no handler but what the effect needs";
                }
    }
}

// Documents made of what the scanner, the tag interpreter, the attribute steps and the filing
// react to, every read tag name among them in any case. Lines may hold carriage returns.
TStringList RandomDocument(std::mt19937 &Random)
{
    static const char *const Pieces[] = {
        "<",           ">",   " ",       "\"",      "'",        "=",       "\t",      "\r",
        "href",        "src", "name",    "content", "CONTENT",  "VALUE",   "keyword", "KEYWORD",
        "description", "-->", "http://", "HTTP://", "https://", "mailto:", "ftp://",  "://",
        "/",           "?",   ".",       "\\",      ":",        ".htm",    ".GIF",    ".jpeg",
        ".Mp3",        ".js", ".asp",    ".pl",     ".php3",    ".cab",    "x",       "ab"};
    const auto &Names = TvxHTMLParser::ReadTagNames;
    const auto Below = [&Random](std::size_t Count) { return std::size_t(Random() % Count); };
    TStringList Lines;
    std::string Line;
    // Up to 39 steps: one in four adds a read tag name in random case, with "<" in front half the
    // time, and one in twelve of the rest ends the line, so empty lines occur too. The final line
    // is always added, so a document has at least one line.
    for (std::size_t Count = Below(40); Count > 0; --Count) {
        if (Below(4) == 0) {
            std::string Name(Names[Below(Names.size())]);
            for (char &C : Name)
                C = Below(2) == 0 ? LowerChar(C) : C;
            Line += (Below(2) == 0 ? "<" : "") + Name;
        } else if (Below(12) == 0) {
            Lines.Add(Line);
            Line.clear();
        } else {
            Line += Pieces[Below(std::size(Pieces))];
        }
    }
    Lines.Add(Line);
    return Lines;
}

TEST(vxHTMLParserTest, AgreesWithItsLiteralReadingOnRandomDocuments)
{
    // A fixed seed gives the same documents on every run, so a reported document number can be
    // reproduced.
    std::mt19937 Random(20240917);
    for (int Document = 0; Document < 3000; ++Document) {
        const TStringList Lines = RandomDocument(Random);
        // An empty difference means the parse agreed with the literal reading of Lines; on failure
        // the lines are printed.
        ASSERT_EQ(DifferenceFromLiteral(Lines), "")
            << "document " << Document << ": "
            << testing::PrintToString(TLines(Lines.begin(), Lines.end()));
    }
}

} // namespace
