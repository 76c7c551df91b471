// Feeds arbitrary bytes to TvxHTMLParser as lines (split at line feeds, so that lines may hold
// carriage returns and NUL bytes): twice with every event attached, so that a title left open
// carries into the second parse, then once with no handler, as the parser mostly runs. Each
// parse is checked against a literal character-at-a-time reading of the scanner and the title
// rules: the same texts, tags and comments in the same order, the same title and the same
// number of links, pictures and frames. Every link must be filed once by scheme (or reported),
// and OnParsing must come once for every character of the non-empty lines. A second parser
// with no handler, which takes the scanner's shorter way, must give the same whole result.
// GetAttribute is checked on every line against a literal reading, for names of the parser's
// own and for the first bytes of the last line as a name, and every list of the filing against
// a literal filing of the links on an upper-cased copy.
#include "Text.h"
#include "vxHTMLParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void Check(bool Ok)
{
    if (!Ok)
        std::abort();
}

// An event as the kind's letter ('x' text, 't' tag, 'c' comment) and its argument.
using TEvents = std::vector<std::pair<char, std::string>>;

// The scanner and the title rules read literally, one character at a time, with the buffers
// growing by one character; its title state carries from one parse to the next.
class TLiteralParser
{
public:
    TEvents Events;
    std::string Title;
    int Links = 0;
    int Images = 0;
    int Frames = 0;

    void Parse(const TStringList &Lines)
    {
        Events.clear();
        Title.clear();
        Links = Images = Frames = 0;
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
        if (!TextBuffer.empty()) {
            InTitle = false;
            HandleText(TextBuffer);
        }
    }

private:
    void HandleText(const std::string &Text)
    {
        if (InTitle)
            TitleText = Text;
        else
            Events.emplace_back('x', Text);
    }

    void HandleTag(const std::string &Tag)
    {
        if (InTitle && !Contains(UpperCase(Tag), UpperCase(EndTag))) {
            TitleText += "<" + Tag + ">";
            return;
        }
        if (!Contains(Tag, "!--"))
            Events.emplace_back('t', Tag);
        const std::string Name = UpperCase(Tag.substr(0, Tag.find(' ')));
        if (Name == "A") {
            ++Links;
        } else if (Name == "IMG") {
            ++Images;
        } else if (Name == "FRAME") {
            ++Frames;
        } else if (Name == "!--") {
            Events.emplace_back('c', Tag.size() > 7 ? Tag.substr(4, Tag.size() - 7) : "");
        } else if (Name == "TITLE") {
            InTitle = true;
            EndTag = "/TITLE";
        } else if (Name == "/TITLE") {
            InTitle = false;
            EndTag.clear();
            Title = TitleText;
            TitleText.clear();
        }
    }

    bool InTitle = false;
    std::string TitleText;
    std::string EndTag;
};

// GetAttribute read literally: from the first occurrence of Name in any case up to and including
// the first blank outside double quotes, the first ">" or the last character.
std::string LiteralAttribute(const std::string &Tag, std::string_view Name)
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
    return Tag.substr(Found - 1, Last - Found + 2);
}

// The filing read literally: every test on an upper-cased copy, pieces cut off one by one.
void LiteralFiling(const std::string &Link, TParsed &Expected, std::vector<std::string> &Reported)
{
    const std::string Upper = UpperCase(Link);
    std::string Rest = Upper;
    if (Contains(Rest, "://"))
        Rest.erase(0, Rest.find("://") + 3);
    else if (Contains(Rest, "MAILTO:"))
        Rest.erase(0, 7);
    while (Contains(Rest, "/"))
        Rest.erase(0, Rest.find('/') + 1);
    std::string FileName;
    if (Contains(Rest, "."))
        FileName = Rest.substr(0, Rest.find('?'));
    std::string Extension;
    if (const std::size_t Last = FileName.find_last_of(".\\:");
        Last != std::string::npos && FileName[Last] == '.')
        Extension = FileName.substr(Last);
    const auto Is = [&Extension](std::initializer_list<std::string_view> Extensions) {
        return std::find(Extensions.begin(), Extensions.end(), Extension) != Extensions.end();
    };
    TLocalRemote *const Pair =
        Contains(Extension, "HTM")                                              ? &Expected.HTML
        : Is({".JPG", ".JPEG", ".GIF", ".TIF", ".PCX", ".PNG", ".PSD", ".BMP"}) ? &Expected.Image
        : Is({".AVI", ".MP3", ".AU", ".MOV", ".MPG", ".MPEG"})                  ? &Expected.Media
        : Is({".JS", ".CLASS", ".JAVA"})                                        ? &Expected.Java
        : Is({".ASP"})                                                          ? &Expected.ASP
        : Is({".PL", ".CGI"})                                                   ? &Expected.PERL
        : Contains(Extension, "PHP")                                            ? &Expected.PHP
        : Is({".CAB"})                                                          ? &Expected.ActiveX
                                                                                : nullptr;
    if (Pair != nullptr)
        (Contains(Upper, "HTTP://") ? Pair->Remote : Pair->Local).Add(Link);
    if (Contains(Upper, "MAILTO:"))
        Expected.EMails.Add(Link.substr(7));
    else if (Contains(Upper, "FTP://"))
        Expected.FTPlinks.Add(Link);
    else if (Contains(Upper, "HTTP://"))
        Expected.HTTPlinks.Add(Link);
    else if (!Contains(Upper, "://"))
        Expected.Locallinks.Add(Link);
    else
        Reported.push_back(Link);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char *>(Data), Size);
    TvxHTMLParser Parser;
    for (std::size_t From = 0; From <= Text.size();) {
        const std::size_t Break = std::min(Text.find('\n', From), Text.size());
        Parser.HTML.Add(std::string(Text.substr(From, Break - From)));
        From = Break + 1;
    }

    // The literal reading runs first; the parser's events are then compared as they come.
    TLiteralParser Literal;
    std::size_t Next = 0;
    const auto Expect = [&Literal, &Next](char Kind) {
        return [&Literal, &Next, Kind](TvxHTMLParser &, const std::string &Argument) {
            Check(Next < Literal.Events.size() && Literal.Events[Next].first == Kind &&
                  Literal.Events[Next].second == Argument);
            ++Next;
        };
    };
    Parser.OnFoundText = Expect('x');
    Parser.OnFoundTag = Expect('t');
    Parser.OnFoundComment = Expect('c');
    std::vector<std::string> Reported;
    Parser.OnFoundHyperlink = [&Reported](TvxHTMLParser &, const std::string &Link) {
        Reported.push_back(Link);
    };
    long Calls = 0;
    int LastLine = 0;
    Parser.OnParsing = [&](TvxHTMLParser &, int Lines, int Total) {
        Check(Total == Parser.HTML.Count() && Lines >= LastLine && Lines <= Total);
        LastLine = Lines;
        ++Calls;
    };
    long Characters = 0;
    for (const std::string &Line : Parser.HTML)
        Characters += static_cast<long>(Line.size());

    const std::string_view Name =
        std::string_view(Parser.HTML[Parser.HTML.Count() - 1]).substr(0, 8);
    for (const std::string &Line : Parser.HTML)
        for (const std::string_view Read : {std::string_view("href"), std::string_view("content"),
                                            std::string_view("/TiTlE"), Name})
            Check(TvxHTMLParser::GetAttribute(Line, Read) == LiteralAttribute(Line, Read));

    TvxHTMLParser Bare;
    Bare.HTML = Parser.HTML;

    // The third round has no handlers, as the parser mostly runs.
    for (int Round = 0; Round < 3; ++Round) {
        if (Round == 2) {
            Parser.OnFoundText = nullptr;
            Parser.OnFoundTag = nullptr;
            Parser.OnFoundComment = nullptr;
            Parser.OnFoundHyperlink = nullptr;
            Parser.OnParsing = nullptr;
        }
        Literal.Parse(Parser.HTML);
        Next = 0;
        Reported.clear();
        Calls = 0;
        LastLine = 0;
        Parser.Parse();
        Check(Next == (Round == 2 ? 0 : Literal.Events.size()));
        if (Round < 2) {
            Bare.Parse();
            Check(Bare.Parsed == Parser.Parsed);
        }
        const TParsed &Parsed = Parser.Parsed;
        Check(Parsed.Title == Literal.Title);
        Check(Parsed.Hyperlinks.Count() == Literal.Links);
        Check(Parsed.Images.Count() == Literal.Images);
        Check(Parsed.FramePages.Count() == Literal.Frames);
        // Each link filed as the literal filing files it, in document order.
        TParsed Expected;
        std::vector<std::string> ExpectedReported;
        for (const std::string &Link : Parsed.Hyperlinks)
            LiteralFiling(Link, Expected, ExpectedReported);
        Check(Round == 2 || Reported == ExpectedReported);
        for (const auto List :
             {&TParsed::EMails, &TParsed::FTPlinks, &TParsed::HTTPlinks, &TParsed::Locallinks})
            Check(Parsed.*List == Expected.*List);
        for (const auto Pair : {&TParsed::HTML, &TParsed::Image, &TParsed::Media, &TParsed::Java,
                                &TParsed::ActiveX, &TParsed::ASP, &TParsed::PHP, &TParsed::PERL})
            Check(Parsed.*Pair == Expected.*Pair);
        Check(Calls == (Round == 2 ? 0 : Characters));
    }
    return 0;
}
