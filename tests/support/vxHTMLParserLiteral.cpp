/*
 * Reads HTML step by step, then compares TvxHTMLParser against that reading and reports the first
 * thing it gives differently. TLiteralParser::Parse splits the joined lines into text and tags.
 * HandleText and HandleTag turn these into events, title state and TParsed entries, using the free
 * Literal functions to cut attributes and file links. DifferenceFromLiteral first checks the
 * attribute helpers on each line. It then runs three parses: handlers attached twice, then
 * removed. Each time it compares results, events, reported links and progress calls with the
 * literal parser, which keeps its title state between rounds.
 */
#include "vxHTMLParserLiteral.h"

#include "Text.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

// Lines are scanned as one stream with nothing between them, so text and tags may span lines, and
// one text event may hold text from several lines. A '<' inside a tag stays in the tag buffer, and
// only what follows the last '<' reaches HandleTag: "<a <b>" yields the tag "b".
void TLiteralParser::Parse(const TStringList &Lines)
{
    Parsed = TParsed();
    Events.clear();
    Reported.clear();
    std::string TextBuffer;
    std::string TagBuffer;
    bool InsideTag = false;
    for (const std::string &Line : Lines)
        for (const char C : Line) {
            if (C == '<' && !InsideTag) {
                if (!TextBuffer.empty())
                    HandleText(TextBuffer);
                TextBuffer.clear();
                InsideTag = true;
                TagBuffer += C;
            } else if (C == '>' && InsideTag) {
                HandleTag(TagBuffer.substr(TagBuffer.rfind('<') + 1));
                InsideTag = false;
                TagBuffer.clear();
            } else {
                (InsideTag ? TagBuffer : TextBuffer) += C;
            }
        }
    // Text after the last tag always becomes an event rather than title text, and it ends any open
    // title. A tag still open at the end is dropped without a call.
    if (!TextBuffer.empty()) {
        FInTitle = false;
        HandleText(TextBuffer);
    }
}

// Inside a title, each text piece replaces the title text instead of adding to it:
// "<title>A<b>B</title>" ends with the title "B".
void TLiteralParser::HandleText(const std::string &Text)
{
    if (FInTitle)
        FTitleText = Text;
    else
        Events.emplace_back('x', Text);
}

void TLiteralParser::HandleTag(const std::string &Tag)
{
    // While a title is open, any tag whose upper-cased text lacks the end tag is kept in the title
    // as "<tag>". It gives no event and is not filed.
    if (FInTitle && !Contains(UpperCase(Tag), UpperCase(FEndTag))) {
        FTitleText += "<" + Tag + ">";
        return;
    }
    // Any tag holding "!--" is left out of the tag events. It becomes a 'c' event only when its
    // name part is exactly "!--", so "<!--x-->" gives neither event.
    if (!Contains(Tag, "!--"))
        Events.emplace_back('t', Tag);
    const std::string Name = UpperCase(Tag.substr(0, Tag.find(' ')));
    if (Name == "A") {
        const std::string Link = LiteralAttributeValue(LiteralGetAttribute(Tag, "href"));
        LiteralFileLink(Link, Parsed, Reported);
        Parsed.Hyperlinks.Add(Link);
    } else if (Name == "IMG") {
        Parsed.Images.Add(LiteralAttributeValue(LiteralGetAttribute(Tag, "src")));
    } else if (Name == "FRAME") {
        Parsed.FramePages.Add(LiteralAttributeValue(LiteralGetAttribute(Tag, "src")));
    } else if (Name == "META") {
        const std::string MetaName =
            UpperCase(LiteralAttributeValue(LiteralGetAttribute(Tag, "name")));
        std::string Value;
        // Pos counts from 1, so 2 or more means the word is not at the very start of the tag. When
        // both words appear, content is read last and wins.
        if (Pos("VALUE", Tag) >= 2)
            Value = LiteralAttributeValue(LiteralGetAttribute(Tag, "value"));
        if (Pos("CONTENT", Tag) >= 2)
            Value = LiteralAttributeValue(LiteralGetAttribute(Tag, "content"));
        if (MetaName == "KEYWORD")
            Parsed.Keyword = Value;
        else if (MetaName == "DESCRIPTION")
            Parsed.Description = Value;
    } else if (Name == "!--") {
        // The comment text drops the four characters of "!-- " and the three of " --". For
        // example, "!-- hi --" has 9 characters and gives substr(4, 2), "hi". Seven characters or
        // fewer give empty text.
        Events.emplace_back('c', Tag.size() > 7 ? Tag.substr(4, Tag.size() - 7) : "");
    } else if (Name == "TITLE") {
        FInTitle = true;
        FEndTag = "/TITLE";
    } else if (Name == "/TITLE") {
        FInTitle = false;
        FEndTag.clear();
        Parsed.Title = FTitleText;
        FTitleText.clear();
    }
}

// Finds Name case-blind anywhere in Tag, even inside another attribute's value. It returns from
// there up to and including the character that stopped the scan. For 'a href="x y" id=1' and
// "href", the quoted space is passed over and the scan stops at the space after the closing quote,
// giving 'href="x y" ' with that space. With no stop it runs to Tag's last character.
std::string LiteralGetAttribute(std::string_view Tag, std::string_view Name)
{
    const std::size_t Found = Pos(UpperCase(Name), UpperCase(Tag));
    if (Found == 0)
        return "";
    bool InQuotes = false;
    std::size_t Last = Found - 1;
    for (; Last + 1 < Tag.size(); ++Last) {
        if (Tag[Last] == '>' || (Tag[Last] == ' ' && !InQuotes))
            break;
        InQuotes = InQuotes != (Tag[Last] == '"');
    }
    return std::string(Tag.substr(Found - 1, Last - Found + 2));
}

// Everything through the first '=' is dropped. The rest is cut between double quotes if it holds
// any, otherwise between single quotes. An unquoted value comes back whole, trailing space
// included: "src=a.gif " gives "a.gif ".
std::string LiteralAttributeValue(std::string_view AttributeText)
{
    std::string Value(AttributeText);
    if (Contains(Value, "="))
        Value.erase(0, Value.find('=') + 1);
    return LiteralTextBetween(Value, Contains(Value, "\"") ? '"' : '\'');
}

std::string LiteralTextBetween(std::string_view Text, char Character)
{
    const std::size_t First = Text.find(Character);
    if (First == std::string_view::npos)
        return std::string(Text);
    std::string Result;
    for (std::size_t I = First + 1; I < Text.size() && Text[I] != Character; ++I)
        Result += Text[I];
    return Result;
}

void LiteralFileLink(const std::string &Link, TParsed &Parsed, std::vector<std::string> &Reported)
{
    const std::string Upper = UpperCase(Link);
    std::string Rest = Upper;
    if (Contains(Rest, "://"))
        Rest.erase(0, Rest.find("://") + 3);
    else if (Contains(Rest, "MAILTO:"))
        Rest.erase(0, 7);
    // Everything through the last '/' goes: "HOST/DIR/PAGE.HTM?X=1" becomes "PAGE.HTM?X=1". A host
    // with no path stays whole, so "HOST.COM" becomes the file name, with ".COM" as its extension.
    while (Contains(Rest, "/"))
        Rest.erase(0, Rest.find('/') + 1);
    std::string FileName;
    if (Contains(Rest, "."))
        FileName = Rest.substr(0, Rest.find('?'));
    std::string Extension;
    // The extension counts only when the last of '.', '\\' and ':' is a dot, so "A.B\\C" has none.
    if (const std::size_t Last = FileName.find_last_of(".\\:");
        Last != std::string::npos && FileName[Last] == '.')
        Extension = FileName.substr(Last);
    const auto Is = [&Extension](std::initializer_list<std::string_view> Extensions) {
        return std::find(Extensions.begin(), Extensions.end(), Extension) != Extensions.end();
    };
    // The first match wins. HTM and PHP match as substrings, so ".HTML" files as HTML and ".PHP3"
    // as PHP; every other kind needs the exact extension.
    TLocalRemote *const Pair =
        Contains(Extension, "HTM")                                              ? &Parsed.HTML
        : Is({".JPG", ".JPEG", ".GIF", ".TIF", ".PCX", ".PNG", ".PSD", ".BMP"}) ? &Parsed.Image
        : Is({".AVI", ".MP3", ".AU", ".MOV", ".MPG", ".MPEG"})                  ? &Parsed.Media
        : Is({".JS", ".CLASS", ".JAVA"})                                        ? &Parsed.Java
        : Is({".ASP"})                                                          ? &Parsed.ASP
        : Is({".PL", ".CGI"})                                                   ? &Parsed.PERL
        : Contains(Extension, "PHP")                                            ? &Parsed.PHP
        : Is({".CAB"})                                                          ? &Parsed.ActiveX
                                                                                : nullptr;
    if (Pair != nullptr)
        (Contains(Upper, "HTTP://") ? Pair->Remote : Pair->Local).Add(Link);
    if (Contains(Upper, "MAILTO:"))
        Parsed.EMails.Add(Link.substr(7));
    else if (Contains(Upper, "FTP://"))
        Parsed.FTPlinks.Add(Link);
    else if (Contains(Upper, "HTTP://"))
        Parsed.HTTPlinks.Add(Link);
    else if (!Contains(Upper, "://"))
        Parsed.Locallinks.Add(Link);
    else
        Reported.push_back(Link);
}

namespace {

// The name of the first member in which A and B differ, empty when they are equal.
std::string DifferentMember(const TParsed &A, const TParsed &B)
{
    const std::pair<const char *, TStringList TParsed::*> Lists[] = {
        {"Hyperlinks", &TParsed::Hyperlinks}, {"Images", &TParsed::Images},
        {"EMails", &TParsed::EMails},         {"HTTPlinks", &TParsed::HTTPlinks},
        {"FTPlinks", &TParsed::FTPlinks},     {"Locallinks", &TParsed::Locallinks},
        {"FramePages", &TParsed::FramePages},
    };
    const std::pair<const char *, TLocalRemote TParsed::*> Pairs[] = {
        {"HTML", &TParsed::HTML}, {"Image", &TParsed::Image},     {"Media", &TParsed::Media},
        {"Java", &TParsed::Java}, {"ActiveX", &TParsed::ActiveX}, {"ASP", &TParsed::ASP},
        {"PHP", &TParsed::PHP},   {"PERL", &TParsed::PERL},
    };
    const std::pair<const char *, std::string TParsed::*> Texts[] = {
        {"Title", &TParsed::Title},
        {"Keyword", &TParsed::Keyword},
        {"Description", &TParsed::Description},
    };
    for (const auto &[Name, List] : Lists)
        if (!(A.*List == B.*List))
            return Name;
    for (const auto &[Name, Pair] : Pairs)
        if (!(A.*Pair == B.*Pair))
            return Name;
    for (const auto &[Name, Text] : Texts)
        if (A.*Text != B.*Text)
            return Name;
    return "";
}

// What the attribute steps give differently from their literal readings on Text, empty when
// nothing.
std::string AttributeStepsDifference(std::string_view Text, std::string_view LastLine)
{
    // "/TiTlE" mixes case to exercise case-blind matching. The last line's first eight bytes, or
    // fewer, serve as a name drawn from the input itself.
    const std::string_view Names[] = {"href", "content", "/TiTlE", LastLine.substr(0, 8)};
    for (const std::string_view Name : Names)
        if (TvxHTMLParser::GetAttribute(Text, Name) != LiteralGetAttribute(Text, Name))
            return "GetAttribute for the name \"" + std::string(Name) + "\"";
    if (TvxHTMLParser::AttributeValue(Text) != LiteralAttributeValue(Text))
        return "AttributeValue";
    for (const char Character : {'"', '\''})
        if (TvxHTMLParser::TextBetween(Text, Character) != LiteralTextBetween(Text, Character))
            return std::string("TextBetween for ") + Character;
    return "";
}

} // namespace

std::string DifferenceFromLiteral(const TStringList &Lines)
{
    for (const std::string &Line : Lines)
        if (const std::string Difference =
                AttributeStepsDifference(Line, Lines.Empty() ? "" : Lines[Lines.Count() - 1]);
            !Difference.empty())
            return Difference + " on the line \"" + Line + "\"";

    TvxHTMLParser Parser;
    // One Parser serves all three rounds, so, like Literal, it carries title state from round to
    // round.
    Parser.HTML = Lines;
    TLiteralEvents Events;
    const auto Record = [&Events](char Kind) {
        return [&Events, Kind](TvxHTMLParser &, const std::string &Argument) {
            Events.emplace_back(Kind, Argument);
        };
    };
    std::vector<std::string> Reported;
    long Calls = 0;
    bool CallsInOrder = true;
    int LastLine = 0;
    const auto AttachAll = [&] {
        Parser.OnFoundText = Record('x');
        Parser.OnFoundTag = Record('t');
        Parser.OnFoundComment = Record('c');
        Parser.OnFoundHyperlink = [&Reported](TvxHTMLParser &, const std::string &Link) {
            Reported.push_back(Link);
        };
        // The total must be the current line count, and the line number must never fall back nor
        // pass the total. CallsInOrder is not reset between rounds, because the first failure
        // returns at once.
        Parser.OnParsing = [&](TvxHTMLParser &, int Line, int Total) {
            CallsInOrder =
                CallsInOrder && Total == Parser.HTML.Count() && Line >= LastLine && Line <= Total;
            LastLine = Line;
            ++Calls;
        };
    };
    long Characters = 0;
    for (const std::string &Line : Lines)
        Characters += static_cast<long>(Line.size());

    // Bare never gets a handler, so comparing it shows whether attaching handlers changes what is
    // parsed.
    TvxHTMLParser Bare;
    Bare.HTML = Lines;
    TLiteralParser Literal;
    for (const int Round : {1, 2, 3}) {
        // Rounds 1 and 2 attach every handler. Round 3 attaches none, so it must give no events,
        // no reports and no progress calls, while Parsed must still match the literal reading.
        const bool Handled = Round < 3;
        const std::string Where = " in round " + std::to_string(Round) + " of 3";
        if (Handled) {
            AttachAll();
        } else {
            Parser.OnFoundText = nullptr;
            Parser.OnFoundTag = nullptr;
            Parser.OnFoundComment = nullptr;
            Parser.OnFoundHyperlink = nullptr;
            Parser.OnParsing = nullptr;
        }
        Events.clear();
        Reported.clear();
        Calls = 0;
        LastLine = 0;
        Literal.Parse(Lines);
        Parser.Parse();
        if (const std::string Member = DifferentMember(Parser.Parsed, Literal.Parsed);
            !Member.empty())
            return Member + Where;
        if (Events != (Handled ? Literal.Events : TLiteralEvents()))
            return "the events" + Where;
        if (Reported != (Handled ? Literal.Reported : std::vector<std::string>()))
            return "the links reported through OnFoundHyperlink" + Where;
        if (!CallsInOrder || Calls != (Handled ? Characters : 0))
            return "the calls of OnParsing" + Where;
        if (Round < 3) {
            Bare.Parse();
            if (const std::string Member = DifferentMember(Bare.Parsed, Parser.Parsed);
                !Member.empty())
                return Member + " of a parser without handlers" + Where;
        }
    }
    return "";
}
