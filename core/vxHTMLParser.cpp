#include "vxHTMLParser.h"

#include "Text.h"

#include <algorithm>
#include <cstring>

namespace {

// The first C in [From, End), or End when there is none.
const char *Find(const char *From, const char *End, char C)
{
    const void *Found = std::memchr(From, C, static_cast<std::size_t>(End - From));
    return Found ? static_cast<const char *>(Found) : End;
}

// UpperCase(S) == Upper, without the copy: most tags are checked against every known name.
bool EqualsUpper(std::string_view S, std::string_view Upper)
{
    return S.size() == Upper.size() && std::equal(S.begin(), S.end(), Upper.begin(),
                                                  [](char A, char B) { return UpperChar(A) == B; });
}

// Pos(UpperCase(Sub), UpperCase(S)), without the two copies.
std::size_t PosUpper(std::string_view Sub, std::string_view S)
{
    if (Sub.empty())
        return 0;
    const auto Found = std::search(S.begin(), S.end(), Sub.begin(), Sub.end(),
                                   [](char A, char B) { return UpperChar(A) == UpperChar(B); });
    return Found == S.end() ? 0 : static_cast<std::size_t>(Found - S.begin()) + 1;
}

// The pair of Parsed that takes a link with this (upper-cased) extension; the first match
// wins.
TLocalRemote *FileTypePair(TParsed &Parsed, std::string_view Extension)
{
    const auto Is = [Extension](std::initializer_list<std::string_view> Extensions) {
        return std::find(Extensions.begin(), Extensions.end(), Extension) != Extensions.end();
    };
    if (Contains(Extension, "HTM"))
        return &Parsed.HTML;
    if (Is({".JPG", ".JPEG", ".GIF", ".TIF", ".PCX", ".PNG", ".PSD", ".BMP"}))
        return &Parsed.Image;
    if (Is({".AVI", ".MP3", ".AU", ".MOV", ".MPG", ".MPEG"}))
        return &Parsed.Media;
    if (Is({".JS", ".CLASS", ".JAVA"}))
        return &Parsed.Java;
    if (Is({".ASP"}))
        return &Parsed.ASP;
    if (Is({".PL", ".CGI"}))
        return &Parsed.PERL;
    if (Contains(Extension, "PHP"))
        return &Parsed.PHP;
    if (Is({".CAB"}))
        return &Parsed.ActiveX;
    return nullptr;
}

} // namespace

// The state of one Parse: the text and tag buffers and whether the scanner is inside a tag.
// A line is taken in runs that end at the next "<" or ">" that matters, and each run is
// appended whole; OnParsing, when attached, is still called once for every character, before
// the run that holds the character is taken in.
class TvxHTMLParser::TScanner
{
public:
    explicit TScanner(TvxHTMLParser &Parser) : Parser(Parser) {}

    void ScanLine(std::string_view Line, int N, int Total);
    void Finish();

private:
    void Notify(const char *From, const char *To, int N, int Total);
    void AppendText(const char *From, const char *To);
    void FlushText();

    TvxHTMLParser &Parser;
    std::string TextBuffer;
    bool HasText = false;  // TextBuffer is not empty, also where its bytes were not kept
    std::string TagBuffer; // the open tag's text from earlier lines, after its last "<"
    bool InsideTag = false;
};

void TvxHTMLParser::TScanner::ScanLine(std::string_view Line, int N, int Total)
{
    const char *P = Line.data();
    const char *const End = P + Line.size();
    // The next "<" and ">" at or after P (End when the line has none). Each is searched
    // again only once P has passed it, so every byte is looked at a bounded number of times,
    // however many "<" a tag holds.
    const char *Lt = Find(P, End, '<');
    const char *Gt = nullptr;
    const char *TagStart = P; // where the open tag's text begins in this line
    while (P != End) {
        if (Lt < P)
            Lt = Find(P, End, '<');
        if (!InsideTag) {
            // Text up to the next "<", then that "<" opens a tag.
            Notify(P, Lt == End ? End : Lt + 1, N, Total);
            AppendText(P, Lt);
            if (Lt == End)
                return;
            FlushText();
            InsideTag = true;
            P = TagStart = Lt + 1;
            continue;
        }
        if (Gt == nullptr || Gt < P)
            Gt = Find(P, End, '>');
        if (Lt < Gt) {
            // A "<" inside a tag is kept, and the tag is what follows the last "<".
            Notify(P, Lt + 1, N, Total);
            TagBuffer.clear();
            P = TagStart = Lt + 1;
        } else if (Gt == End) {
            Notify(P, End, N, Total);
            TagBuffer.append(TagStart, End);
            return;
        } else {
            // The ">" closes the tag and is appended nowhere.
            Notify(P, Gt + 1, N, Total);
            InsideTag = false;
            P = Gt + 1;
            if (TagBuffer.empty()) {
                Parser.HandleTag(
                    std::string_view(TagStart, static_cast<std::size_t>(Gt - TagStart)));
            } else {
                TagBuffer.append(TagStart, Gt);
                Parser.HandleTag(TagBuffer);
                TagBuffer.clear();
            }
        }
    }
}

void TvxHTMLParser::TScanner::Finish()
{
    if (!HasText)
        return;
    Parser.InTitle = false;
    Parser.HandleText(TextBuffer);
}

void TvxHTMLParser::TScanner::Notify(const char *From, const char *To, int N, int Total)
{
    // OnParsing is checked before every call, since a handler may detach itself.
    for (auto Count = To - From; Count > 0 && Parser.OnParsing; --Count)
        Parser.OnParsing(Parser, N, Total);
}

void TvxHTMLParser::TScanner::AppendText(const char *From, const char *To)
{
    if (From == To)
        return;
    HasText = true;
    // Outside the title the text is read by OnFoundText alone; not copying it when nobody
    // listens is much of the scanner's speed. OnParsing runs inside a run of text and could
    // attach OnFoundText there, so runs are kept while it is attached.
    if (Parser.InTitle || Parser.OnFoundText || Parser.OnParsing)
        TextBuffer.append(From, To);
}

void TvxHTMLParser::TScanner::FlushText()
{
    if (!HasText)
        return;
    Parser.HandleText(TextBuffer);
    TextBuffer.clear();
    HasText = false;
}

void TvxHTMLParser::Parse()
{
    Parsed = TParsed();
    TScanner Scanner(*this);
    if (HTML.Count() == 0)
        return;
    const int Total = HTML.Count();
    for (int N = 1; N <= Total; ++N) {
        const std::string &Line = HTML[N - 1];
        if (!Line.empty())
            Scanner.ScanLine(Line, N, Total);
    }
    Scanner.Finish();
}

void TvxHTMLParser::HandleText(const std::string &Text)
{
    if (InTitle)
        TitleText = Text;
    else if (OnFoundText)
        OnFoundText(*this, Text);
}

void TvxHTMLParser::HandleTag(std::string_view Tag)
{
    if (InTitle && PosUpper(EndTag, Tag) == 0) {
        TitleText.append(1, '<').append(Tag).append(1, '>');
        return;
    }
    if (OnFoundTag && !Contains(Tag, "!--"))
        OnFoundTag(*this, std::string(Tag));

    const std::string_view Name = Tag.substr(0, Tag.find(' '));
    if (EqualsUpper(Name, "A")) {
        std::string Link = AttributeValue(GetAttribute(Tag, "href"));
        FileLink(Link);
        Parsed.Hyperlinks.Add(std::move(Link));
    } else if (EqualsUpper(Name, "IMG")) {
        Parsed.Images.Add(AttributeValue(GetAttribute(Tag, "src")));
    } else if (EqualsUpper(Name, "FRAME")) {
        Parsed.FramePages.Add(AttributeValue(GetAttribute(Tag, "src")));
    } else if (EqualsUpper(Name, "META")) {
        const std::string MetaName = UpperCase(AttributeValue(GetAttribute(Tag, "name")));
        std::string Value;
        if (Pos("VALUE", Tag) >= 2)
            Value = AttributeValue(GetAttribute(Tag, "value"));
        if (Pos("CONTENT", Tag) >= 2)
            Value = AttributeValue(GetAttribute(Tag, "content"));
        if (MetaName == "KEYWORD")
            Parsed.Keyword = std::move(Value);
        else if (MetaName == "DESCRIPTION")
            Parsed.Description = std::move(Value);
    } else if (EqualsUpper(Name, "!--")) {
        // From the 5th character, 7 shorter than the tag: "!-- note --" gives "note".
        if (OnFoundComment)
            OnFoundComment(*this, std::string(Tag.size() > 7 ? Tag.substr(4, Tag.size() - 7)
                                                             : std::string_view()));
    } else if (EqualsUpper(Name, "TITLE")) {
        InTitle = true;
        EndTag = "/TITLE";
    } else if (EqualsUpper(Name, "/TITLE")) {
        InTitle = false;
        EndTag.clear();
        Parsed.Title = std::move(TitleText);
        TitleText.clear();
    }
}

void TvxHTMLParser::FileLink(const std::string &Link)
{
    const std::string Upper = UpperCase(Link);

    // The file name: past the scheme (or the 7 characters of a mail link), past the last
    // "/", and before the query; none when what remains holds no ".".
    std::string_view Rest = Upper;
    if (const std::size_t Scheme = Pos("://", Rest); Scheme != 0)
        Rest.remove_prefix(Scheme + 2);
    else if (Contains(Rest, "MAILTO:"))
        Rest.remove_prefix(7);
    if (const std::size_t Slash = Rest.rfind('/'); Slash != std::string_view::npos)
        Rest.remove_prefix(Slash + 1);
    std::string_view FileName;
    if (Contains(Rest, "."))
        FileName = Rest.substr(0, Rest.find('?'));

    std::string_view Extension;
    if (const std::size_t Last = FileName.find_last_of(".\\:");
        Last != std::string_view::npos && FileName[Last] == '.')
        Extension = FileName.substr(Last);

    if (TLocalRemote *Pair = FileTypePair(Parsed, Extension))
        (Contains(Upper, "HTTP://") ? Pair->Remote : Pair->Local).Add(Link);

    if (Contains(Upper, "MAILTO:"))
        Parsed.EMails.Add(Link.substr(7));
    else if (Contains(Upper, "FTP://"))
        Parsed.FTPlinks.Add(Link);
    else if (Contains(Upper, "HTTP://"))
        Parsed.HTTPlinks.Add(Link);
    else if (!Contains(Upper, "://"))
        Parsed.Locallinks.Add(Link);
    else if (OnFoundHyperlink)
        OnFoundHyperlink(*this, Link);
}

std::string TvxHTMLParser::GetAttribute(std::string_view Tag, std::string_view Name)
{
    const std::size_t Found = PosUpper(Name, Tag);
    if (Found == 0)
        return {};
    const std::size_t First = Found - 1;
    std::size_t Last = First;
    bool InQuotes = false;
    while (Last + 1 < Tag.size() && !((Tag[Last] == ' ' && !InQuotes) || Tag[Last] == '>')) {
        if (Tag[Last] == '"')
            InQuotes = !InQuotes;
        ++Last;
    }
    return std::string(Tag.substr(First, Last - First + 1));
}

std::string TvxHTMLParser::AttributeValue(std::string_view AttributeText)
{
    std::string_view Value = AttributeText;
    if (const std::size_t Equals = Value.find('='); Equals != std::string_view::npos)
        Value.remove_prefix(Equals + 1);
    return TextBetween(Value, Contains(Value, "\"") ? '"' : '\'');
}

std::string TvxHTMLParser::TextBetween(std::string_view Text, char Character)
{
    const std::size_t First = Text.find(Character);
    if (First == std::string_view::npos)
        return std::string(Text);
    const std::string_view After = Text.substr(First + 1);
    return std::string(After.substr(0, After.find(Character)));
}
