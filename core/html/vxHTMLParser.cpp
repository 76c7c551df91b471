#include "vxHTMLParser.h"

#include "Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Bit I is set when From[I] is "<" or ">", for the Count bytes at From (at most 64); the
// bytes from Begin up to From may be read as well. The two marks differ only in bit 1, so
// one comparison of (C | 2) with ">" finds both, sixteen bytes at a time where the processor
// has SSE2 (every x86-64 does).
[[gnu::always_inline]] inline std::uint64_t MarkBits(const char *Begin, const char *From,
                                                     std::size_t Count)
{
    std::uint64_t Bits = 0;
    std::size_t I = 0;
#ifdef __SSE2__
    const auto Marks = [](__m128i Bytes) {
        return unsigned(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_or_si128(Bytes, _mm_set1_epi8(2)), _mm_set1_epi8('>'))));
    };
    const auto Block = [Marks](const char *At) {
        return Marks(_mm_loadu_si128(reinterpret_cast<const __m128i *>(At)));
    };
    // A line shorter than sixteen bytes: the first and the last Word-sized bytes of it, which
    // overlap; the lanes above a word are zero, which is no mark.
    const auto Words = [Marks, From, Count](auto Word) {
        constexpr std::size_t Size = sizeof Word;
        decltype(Word) Last;
        std::memcpy(&Word, From, Size);
        std::memcpy(&Last, From + Count - Size, Size);
        return std::uint64_t(Marks(_mm_cvtsi64_si128(static_cast<long long>(Word)))) |
               std::uint64_t(Marks(_mm_cvtsi64_si128(static_cast<long long>(Last))))
                   << (Count - Size);
    };
    if (Count == 64)
        return std::uint64_t(Block(From)) | std::uint64_t(Block(From + 16)) << 16 |
               std::uint64_t(Block(From + 32)) << 32 | std::uint64_t(Block(From + 48)) << 48;
    for (; I + 16 <= Count; I += 16)
        Bits |= std::uint64_t(Block(From + I)) << I;
    if (const std::size_t Rest = Count - I; Rest == 0) {
        return Bits;
    } else if (std::size_t(From - Begin) + Count >= 16) {
        // The last few bytes: the sixteen that end with them.
        return Bits | std::uint64_t(Block(From + Count - 16) >> (16 - Rest)) << I;
    } else if (Count >= 8) {
        return Words(std::uint64_t());
    } else if (Count >= 4) {
        return Words(std::uint32_t());
    }
#endif
    for (; I < Count; ++I)
        Bits |= std::uint64_t((From[I] | 2) == '>') << I;
    return Bits;
}

// Where the text of an attribute that begins at First ends, in a tag whose characters run from
// Begin to Last: at the first blank outside double quotes, at the first ">", or at Last. The
// blanks, double quotes and ">" of sixteen bytes are found at a time where the processor has
// SSE2; blank and double quote differ only in bit 1, like "<" and ">".
const char *AttributeEnd(const char *Begin, const char *First, const char *Last)
{
    bool InQuotes = false;
    // Whether C ends the attribute; a double quote that does not opens or closes a quote.
    const auto Ends = [&InQuotes](char C) {
        if (C == '>' || (C == ' ' && !InQuotes))
            return true;
        InQuotes = InQuotes != (C == '"');
        return false;
    };
    const char *P = First;
#ifdef __SSE2__
    const auto Stops = [](const char *At) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(At));
        return unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(Bytes, _mm_set1_epi8(2)), _mm_set1_epi8('"')),
                         _mm_cmpeq_epi8(Bytes, _mm_set1_epi8('>')))));
    };
    // Bits of the stops from At on; the last few bytes are read as the sixteen before Last.
    const auto Find = [&Ends](const char *At, unsigned Bits) -> const char * {
        for (; Bits != 0; Bits &= Bits - 1)
            if (const char *const Stop = At + __builtin_ctz(Bits); Ends(*Stop))
                return Stop;
        return nullptr;
    };
    for (; Last - P >= 16; P += 16)
        if (const char *const Stop = Find(P, Stops(P)))
            return Stop;
    if (P != Last && Last - Begin >= 16) {
        const char *const Stop = Find(P, Stops(Last - 16) >> (16 - (Last - P)));
        return Stop != nullptr ? Stop : Last;
    }
#endif
    for (; P != Last; ++P)
        if (((*P | 2) == '"' || *P == '>') && Ends(*P))
            return P;
    return Last;
}

bool SameUpper(char A, char B)
{
    return UpperChar(A) == UpperChar(B);
}

// UpperCase(S) == UpperCase(T), without the copies.
bool EqualsUpper(std::string_view S, std::string_view T)
{
    return S.size() == T.size() && std::equal(S.begin(), S.end(), T.begin(), SameUpper);
}

// Pos(UpperCase(Sub), UpperCase(S)), without the copies. Inlined, so that the parser's own names
// are folded into the search.
[[gnu::always_inline]] inline std::size_t PosUpper(std::string_view Sub, std::string_view S)
{
    if (Sub.empty() || Sub.size() > S.size())
        return 0;
    const std::size_t Last = Sub.size() - 1;
    const char *const Data = S.data();
    // Whether Sub occurs at I, its first and last characters being known to match there.
    const auto MatchesAt = [Data, Sub, Last](std::size_t I) {
        for (std::size_t K = 1; K < Last; ++K)
            if (!SameUpper(Data[I + K], Sub[K]))
                return false;
        return true;
    };
    const std::size_t Starts = S.size() - Last; // the places where Sub fits
    std::size_t I = 0;
#ifdef __SSE2__
    // The places where the first and the last character of Sub both match are found sixteen at
    // a time, and only those are compared further. A letter matches in either case exactly where
    // the byte with bit 5 set is the lower-case letter; any other character matches only itself.
    const auto Folding = [](char C) {
        return _mm_set1_epi8((C | 0x20) >= 'a' && (C | 0x20) <= 'z' ? 0x20 : 0);
    };
    const __m128i FoldFirst = Folding(Sub[0]);
    const __m128i First = _mm_set1_epi8(LowerChar(Sub[0]));
    const __m128i FoldLast = Folding(Sub[Last]);
    const __m128i LastChar = _mm_set1_epi8(LowerChar(Sub[Last]));
    const auto Candidates = [Data, Last, FoldFirst, First, FoldLast, LastChar](std::size_t At) {
        const auto Matches = [Data](std::size_t From, __m128i Fold, __m128i Char) {
            const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Data + From));
            return _mm_cmpeq_epi8(_mm_or_si128(Bytes, Fold), Char);
        };
        return unsigned(_mm_movemask_epi8(
            _mm_and_si128(Matches(At, FoldFirst, First), Matches(At + Last, FoldLast, LastChar))));
    };
    // Pos of the first match among the candidates Bits of the places from At on, or 0.
    const auto FirstMatch = [MatchesAt](std::size_t At, unsigned Bits) -> std::size_t {
        for (; Bits != 0; Bits &= Bits - 1)
            if (const std::size_t Place = At + unsigned(__builtin_ctz(Bits)); MatchesAt(Place))
                return Place + 1;
        return 0;
    };
    for (; I + 16 <= Starts; I += 16)
        if (const std::size_t Found = FirstMatch(I, Candidates(I)))
            return Found;
    // The last few places: the sixteen that end with them.
    if (I != Starts && Starts >= 16)
        return FirstMatch(I, Candidates(Starts - 16) >> (16 - (Starts - I)));
#endif
    for (; I < Starts; ++I)
        if (SameUpper(Data[I], Sub[0]) && SameUpper(Data[I + Last], Sub[Last]) && MatchesAt(I))
            return I + 1;
    return 0;
}

// GetAttribute, as a piece of Tag; inlined where the parser reads its own attributes.
[[gnu::always_inline]] inline std::string_view AttributeView(std::string_view Tag,
                                                             std::string_view Name)
{
    const std::size_t Found = PosUpper(Name, Tag);
    if (Found == 0)
        return {};
    // The scan ends at the last character at the latest, so that one is never searched.
    const char *const First = Tag.data() + Found - 1;
    const char *const Stop = AttributeEnd(Tag.data(), First, Tag.data() + Tag.size() - 1);
    return {First, std::size_t(Stop - First) + 1};
}

// TextBetween, as a piece of Text.
std::string_view TextBetweenView(std::string_view Text, char Character)
{
    const std::size_t First = Text.find(Character);
    if (First == std::string_view::npos)
        return Text;
    const std::string_view After = Text.substr(First + 1);
    return After.substr(0, After.find(Character));
}

// Text.find(C), for a C that mostly stands among the first few characters, as the "=" and the
// opening quote of an attribute do: those are looked at one by one before the rest is searched.
std::size_t FindNearTheFront(std::string_view Text, char C)
{
    const std::size_t Near = std::min<std::size_t>(Text.size(), 8);
    for (std::size_t I = 0; I < Near; ++I)
        if (Text[I] == C)
            return I;
    return Text.find(C, Near);
}

// AttributeValue, as a piece of AttributeText.
std::string_view AttributeValueView(std::string_view AttributeText)
{
    std::string_view Value = AttributeText;
    if (const std::size_t Equals = FindNearTheFront(Value, '='); Equals != std::string_view::npos)
        Value.remove_prefix(Equals + 1);
    // TextBetweenView(Value, '"') when Value holds a double quote, found once.
    if (const std::size_t Quote = FindNearTheFront(Value, '"'); Quote != std::string_view::npos) {
        const std::string_view After = Value.substr(Quote + 1);
        return After.substr(0, After.find('"'));
    }
    return TextBetweenView(Value, '\'');
}

constexpr auto &ReadTagNames = TvxHTMLParser::ReadTagNames;
// The number HandleTag is given for a tag whose name is none of ReadTagNames.
constexpr std::size_t UnreadTag = ReadTagNames.size();

static_assert(std::all_of(ReadTagNames.begin(), ReadTagNames.end(),
                          [](std::string_view Name) {
                              return !Name.empty() && Name.find(' ') == std::string_view::npos &&
                                     std::all_of(Name.begin(), Name.end(), [](char C) {
                                         return UpperChar(C) == C && C != '>' && C != '\0';
                                     });
                          }),
              "a read tag name is upper-cased, not empty and holds no blank, \">\" or \"\\0\"");

// The number of Name in ReadTagNames, for the cases of HandleTag: a case for a name that is not
// listed does not compile.
consteval std::size_t ReadTag(std::string_view Name)
{
    const auto Found = std::find(ReadTagNames.begin(), ReadTagNames.end(), Name);
    if (Found == ReadTagNames.end())
        throw "not one of ReadTagNames";
    return std::size_t(Found - ReadTagNames.begin());
}

// Whether a tag may be named by one of ReadTagNames, told by its first two bytes in any case.
// Most tags are none of them, and so are rejected without a look at their name. The two bytes
// are read even from a shorter tag, whose text is always followed by the ">" that closed it
// or by the "\0" that ends a string: either of them after the first character reads as the
// blank that ends a name, and neither starts one.
class TReadNameFilter
{
public:
    constexpr TReadNameFilter()
    {
        for (const std::string_view Name : ReadTagNames)
            for (const char First : {Name[0], LowerChar(Name[0])}) {
                if (Name.size() > 1) {
                    Set(First, Name[1]);
                    Set(First, LowerChar(Name[1]));
                } else {
                    for (const char End : {' ', '>', '\0'})
                        Set(First, End);
                }
            }
    }

    // Text: the text of a tag, followed as told above.
    bool MayBeRead(const char *Text) const
    {
        const std::size_t Pair = std::size_t(static_cast<unsigned char>(Text[0])) << 8 |
                                 static_cast<unsigned char>(Text[1]);
        return (FBits[Pair / 64] >> (Pair % 64) & 1) != 0;
    }

private:
    constexpr void Set(char First, char Next)
    {
        const std::size_t Pair = std::size_t(static_cast<unsigned char>(First)) << 8 |
                                 static_cast<unsigned char>(Next);
        FBits[Pair / 64] |= std::uint64_t(1) << (Pair % 64);
    }

    // One bit for each pair of a first and a second byte, set for those of listed names.
    std::array<std::uint64_t, 65536 / 64> FBits{};
};

constexpr TReadNameFilter ReadNameFilter;

// The number in ReadTagNames of the name of Tag, which is its text before the first blank (all
// of it when it has none), upper-cased; UnreadTag when the name is not listed. A listed name
// holds no blank, so it is the name of Tag when Tag begins with it and a blank or nothing
// follows. Tag is followed as the filter asks.
std::size_t ReadTagOf(std::string_view Tag)
{
    if (!ReadNameFilter.MayBeRead(Tag.data()))
        return UnreadTag;
    for (std::size_t I = 0; I < ReadTagNames.size(); ++I) {
        const std::string_view Name = ReadTagNames[I];
        if (Tag.size() >= Name.size() && EqualsUpper(Tag.substr(0, Name.size()), Name) &&
            (Tag.size() == Name.size() || Tag[Name.size()] == ' '))
            return I;
    }
    return UnreadTag;
}

// What the filing asks of a link's scheme, each compared upper-cased. All four texts hold a
// ":", so one pass over the link's colons answers them all.
struct TScheme
{
    std::size_t Separator = 0; // Pos of the first "://", 0 when there is none
    bool MailTo = false;       // holds "MAILTO:"
    bool HTTP = false;         // holds "HTTP://"
    bool FTP = false;          // holds "FTP://"
};

TScheme ReadScheme(std::string_view Link)
{
    TScheme Scheme;
    for (std::size_t Colon = Link.find(':'); Colon != std::string_view::npos;
         Colon = Link.find(':', Colon + 1)) {
        // Whether Text occurs with its ":" at Colon, Before characters into it.
        const auto At = [Link, Colon](std::size_t Before, std::string_view Text) {
            return Colon >= Before && EqualsUpper(Link.substr(Colon - Before, Text.size()), Text);
        };
        if (Scheme.Separator == 0 && At(0, "://"))
            Scheme.Separator = Colon + 1;
        Scheme.MailTo = Scheme.MailTo || At(6, "MAILTO:");
        Scheme.HTTP = Scheme.HTTP || At(4, "HTTP://");
        Scheme.FTP = Scheme.FTP || At(3, "FTP://");
    }
    return Scheme;
}

// Whether Letters, upper-case letters only, occur in S in any case. For a letter, clearing
// bit 5 of a byte gives the letter exactly when the byte is the letter in either case.
bool ContainsLettersInAnyCase(std::string_view S, std::string_view Letters)
{
    for (std::size_t I = 0; I + Letters.size() <= S.size(); ++I) {
        std::size_t K = 0;
        while (K < Letters.size() && (S[I + K] & ~0x20) == Letters[K])
            ++K;
        if (K == Letters.size())
            return true;
    }
    return false;
}

// The length and the upper-cased bytes of an extension of up to seven characters in one number,
// for a switch over extensions; 0 for a longer one, which none of the cases can be, since a
// longer case does not compile.
constexpr std::uint64_t ExtensionKey(std::string_view Extension)
{
    if (Extension.size() > 7) {
        if (std::is_constant_evaluated())
            throw "an extension of a case has at most seven characters";
        return 0;
    }
    std::uint64_t Key = Extension.size();
    for (const char C : Extension)
        Key = Key << 8 | static_cast<unsigned char>(UpperChar(C));
    return Key;
}

// The pair that takes a link with this extension, tested in this order (the first match
// wins): HTML, Image, Media, Java, ASP, PERL, PHP, ActiveX. Null for none.
TLocalRemote TParsed::*FileTypePair(std::string_view Extension)
{
    if (ContainsLettersInAnyCase(Extension, "HTM"))
        return &TParsed::HTML;
    switch (ExtensionKey(Extension)) {
    case ExtensionKey(".JPG"):
    case ExtensionKey(".JPEG"):
    case ExtensionKey(".GIF"):
    case ExtensionKey(".TIF"):
    case ExtensionKey(".PCX"):
    case ExtensionKey(".PNG"):
    case ExtensionKey(".PSD"):
    case ExtensionKey(".BMP"):
        return &TParsed::Image;
    case ExtensionKey(".AVI"):
    case ExtensionKey(".MP3"):
    case ExtensionKey(".AU"):
    case ExtensionKey(".MOV"):
    case ExtensionKey(".MPG"):
    case ExtensionKey(".MPEG"):
        return &TParsed::Media;
    case ExtensionKey(".JS"):
    case ExtensionKey(".CLASS"):
    case ExtensionKey(".JAVA"):
        return &TParsed::Java;
    case ExtensionKey(".ASP"):
        return &TParsed::ASP;
    case ExtensionKey(".PL"):
    case ExtensionKey(".CGI"):
        return &TParsed::PERL;
    default:
        break;
    }
    if (ContainsLettersInAnyCase(Extension, "PHP"))
        return &TParsed::PHP;
    if (ExtensionKey(Extension) == ExtensionKey(".CAB"))
        return &TParsed::ActiveX;
    return nullptr;
}

// Calls Event with a copy of Text: the copy and its clean-up stay out of the tag interpreter,
// which most tags pass through without either.
[[gnu::noinline]] void CallWithCopy(const TOnFoundTag &Event, TvxHTMLParser &Sender,
                                    std::string_view Text)
{
    Event(Sender, std::string(Text));
}

} // namespace

// The state of one Parse: the text and tag buffers and whether the scanner is inside a tag.
// Only "<" and ">" change anything, so a line is taken in runs that end at one of them, and
// each run is appended whole; OnParsing, when attached, is still called once for every
// character, before the run that holds the character is taken in.
class TvxHTMLParser::TScanner
{
public:
    // How a line is read. The reading is written once: a mode only states what is known before
    // the line is read, so that the compiler drops the checks that cannot succeed, and every
    // mode hands a tag to the same HandleTag by the same test (TakeTag). Events: a handler may
    // be attached. Title: none is, and none can be, since only a handler attaches one. Plain:
    // none is and the title is closed; a Plain reading stops after a tag that opens the title,
    // and the rest of the line is read as Title.
    enum class TMode
    {
        Events,
        Title,
        Plain
    };

    explicit TScanner(TvxHTMLParser &Parser) : FParser(Parser) {}

    // Reads Line from the offset From on. Returns the offset where a Plain reading stopped,
    // or LineDone when the line is done.
    template <TMode Mode>
    std::size_t ScanLine(std::string_view Line, std::size_t From, int N, int Total);
    void Finish();

    static constexpr std::size_t LineDone = std::string_view::npos;

private:
    template <TMode Mode> static constexpr bool MayHaveHandlers = Mode == TMode::Events;
    template <TMode Mode> bool InTitle() const { return Mode != TMode::Plain && FParser.FInTitle; }

    template <TMode Mode> void Notify(const char *From, const char *To, int N, int Total)
    {
        if constexpr (MayHaveHandlers<Mode>) {
            // OnParsing is checked before every call, since a handler may detach itself.
            TvxHTMLParser &Sender = FParser;
            for (auto Count = To - From; Sender.OnParsing && Count > 0; --Count)
                Sender.OnParsing(Sender, N, Total);
        }
    }

    // Takes From..To into the run of text; Ends tells that a "<" follows, which ends the run.
    // A Plain reading has no text to keep and no run to track: the run matters only to Finish
    // inside the title, and a Plain reading ends at the end of a tag that opens it, where the
    // run is empty (see ScanLine).
    template <TMode Mode> void AppendText(const char *From, const char *To, bool Ends)
    {
        if (Mode == TMode::Plain || From == To)
            return;
        FTextPending = true;
        // Outside the title the text is read by OnFoundText alone; not copying it when nobody
        // listens is much of the scanner's speed. OnParsing runs inside a run of text and could
        // attach OnFoundText there, so a run that goes on is kept while it is attached.
        if (InTitle<Mode>() ||
            (MayHaveHandlers<Mode> && (FParser.OnFoundText || (!Ends && FParser.OnParsing))))
            FTextBuffer.append(From, To);
    }

    template <TMode Mode> void FlushText()
    {
        if constexpr (Mode != TMode::Plain) {
            // A run that was not kept has no reader (see AppendText): nothing changed since.
            if (!FTextBuffer.empty()) {
                FParser.HandleText(FTextBuffer);
                FTextBuffer.clear();
            }
            FTextPending = false;
        }
    }

    // Hands Tag over when anything may come of it: it goes to OnFoundTag or into the title, or
    // its name may be one that is read. True when a Plain reading must stop after it.
    template <TMode Mode> bool TakeTag(std::string_view Tag)
    {
        if ((MayHaveHandlers<Mode> && FParser.OnFoundTag) || InTitle<Mode>() ||
            ReadNameFilter.MayBeRead(Tag.data())) {
            FParser.HandleTag(Tag);
            return Mode == TMode::Plain && FParser.FInTitle;
        }
        return false;
    }

    TvxHTMLParser &FParser;
    std::string FTextBuffer;
    bool FTextPending = false; // the run of text is not empty, even where it was not kept
    std::string FTagBuffer;    // the open tag's text from earlier lines, after its last "<"
    bool FInsideTag = false;
};

template <TvxHTMLParser::TScanner::TMode Mode>
std::size_t TvxHTMLParser::TScanner::ScanLine(std::string_view Line, std::size_t From, int N,
                                              int Total)
{
    const char *const End = Line.data() + Line.size();
    const char *P = Line.data() + From; // the first character not yet taken in
    const char *RunStart = P;           // where the text or the open tag's text begins
    // Held here rather than in the member, which every byte written to a buffer might alias.
    bool Inside = FInsideTag;
    // 64 bytes at a time, one bit for each "<" or ">" in them.
    for (const char *Chunk = P; Chunk < End; Chunk += 64) {
        const auto Count = std::min<std::size_t>(64, static_cast<std::size_t>(End - Chunk));
        for (std::uint64_t Bits = MarkBits(Line.data(), Chunk, Count); Bits != 0;
             Bits &= Bits - 1) {
            const char *const Mark = Chunk + static_cast<unsigned>(__builtin_ctzll(Bits));
            Notify<Mode>(P, Mark + 1, N, Total);
            P = Mark + 1;
            if (*Mark == '<') {
                if (!Inside) {
                    AppendText<Mode>(RunStart, Mark, true);
                    FlushText<Mode>();
                    Inside = true;
                } else if (!FTagBuffer.empty()) {
                    // A "<" inside a tag is kept, and the tag is what follows the last "<".
                    FTagBuffer.clear();
                }
                RunStart = P;
                continue;
            }
            if (!Inside) {
                // A ">" outside a tag is ordinary text.
                AppendText<Mode>(RunStart, P, false);
                RunStart = P;
                continue;
            }
            // The ">" closes the tag and is appended nowhere.
            Inside = false;
            const std::string_view Tag(RunStart, static_cast<std::size_t>(Mark - RunStart));
            RunStart = P;
            bool Stop;
            if (FTagBuffer.empty()) {
                Stop = TakeTag<Mode>(Tag);
            } else {
                Stop = TakeTag<Mode>(FTagBuffer.append(Tag));
                FTagBuffer.clear();
            }
            if (Stop) {
                FInsideTag = false;
                FTextPending = false;
                return static_cast<std::size_t>(P - Line.data());
            }
        }
    }
    Notify<Mode>(P, End, N, Total);
    if (Inside)
        FTagBuffer.append(RunStart, End);
    else
        AppendText<Mode>(RunStart, End, false);
    FInsideTag = Inside;
    return LineDone;
}

void TvxHTMLParser::TScanner::Finish()
{
    if (!FTextPending)
        return;
    FParser.FInTitle = false;
    FParser.HandleText(FTextBuffer);
}

void TvxHTMLParser::Reset()
{
    // Cleared lists keep the room of their lines, which the links of this parse take over.
    for (TStringList TParsed::*List :
         {&TParsed::Hyperlinks, &TParsed::Images, &TParsed::EMails, &TParsed::HTTPlinks,
          &TParsed::FTPlinks, &TParsed::Locallinks, &TParsed::FramePages})
        (Parsed.*List).Clear();
    for (TLocalRemote TParsed::*Pair :
         {&TParsed::HTML, &TParsed::Image, &TParsed::Media, &TParsed::Java, &TParsed::ActiveX,
          &TParsed::ASP, &TParsed::PHP, &TParsed::PERL}) {
        (Parsed.*Pair).Local.Clear();
        (Parsed.*Pair).Remote.Clear();
    }
    Parsed.Description.clear();
    Parsed.Keyword.clear();
    Parsed.Title.clear();
}

void TvxHTMLParser::Parse()
{
    Reset();
    TScanner Scanner(*this);
    if (HTML.Count() == 0)
        return;
    if (OnFoundComment || OnFoundHyperlink || OnFoundTag || OnFoundText || OnParsing) {
        // A handler may change HTML while it is scanned, so each line is read afresh, by its
        // number, and scanned from a copy; a change reaches the lines not yet scanned.
        std::string Line;
        for (int N = 1; N <= HTML.Count(); ++N) {
            Line.assign(HTML[N - 1]);
            if (!Line.empty())
                Scanner.ScanLine<TScanner::TMode::Events>(Line, 0, N, HTML.Count());
        }
    } else {
        // Only a handler can attach a handler, so none runs and HTML stays as it is.
        const int Total = HTML.Count();
        int N = 0;
        for (const std::string &Line : HTML) {
            ++N;
            if (Line.empty())
                continue;
            std::size_t From = 0;
            if (!FInTitle)
                From = Scanner.ScanLine<TScanner::TMode::Plain>(Line, 0, N, Total);
            if (From != TScanner::LineDone)
                Scanner.ScanLine<TScanner::TMode::Title>(Line, From, N, Total);
        }
    }
    Scanner.Finish();
}

void TvxHTMLParser::HandleText(const std::string &Text)
{
    if (FInTitle)
        FTitleText = Text;
    else if (OnFoundText)
        OnFoundText(*this, Text);
}

void TvxHTMLParser::HandleTag(std::string_view Tag)
{
    if (FInTitle && PosUpper(FEndTag, Tag) == 0) {
        FTitleText.append(1, '<').append(Tag).append(1, '>');
        return;
    }
    if (OnFoundTag && !Contains(Tag, "!--"))
        CallWithCopy(OnFoundTag, *this, Tag);

    switch (ReadTagOf(Tag)) {
    case ReadTag("A"): {
        const std::string_view Link = AttributeValueView(AttributeView(Tag, "href"));
        FileLink(Link);
        Parsed.Hyperlinks.Add(Link);
        break;
    }
    case ReadTag("IMG"):
        Parsed.Images.Add(AttributeValueView(AttributeView(Tag, "src")));
        break;
    case ReadTag("FRAME"):
        Parsed.FramePages.Add(AttributeValueView(AttributeView(Tag, "src")));
        break;
    case ReadTag("META"): {
        const std::string_view Name = AttributeValueView(AttributeView(Tag, "name"));
        std::string_view Value;
        if (Pos("VALUE", Tag) >= 2)
            Value = AttributeValueView(AttributeView(Tag, "value"));
        if (Pos("CONTENT", Tag) >= 2)
            Value = AttributeValueView(AttributeView(Tag, "content"));
        if (EqualsUpper(Name, "KEYWORD"))
            Parsed.Keyword = Value;
        else if (EqualsUpper(Name, "DESCRIPTION"))
            Parsed.Description = Value;
        break;
    }
    case ReadTag("!--"):
        // From the 5th character, 7 shorter than the tag: "!-- note --" gives "note".
        if (OnFoundComment)
            CallWithCopy(OnFoundComment, *this,
                         Tag.size() > 7 ? Tag.substr(4, Tag.size() - 7) : std::string_view());
        break;
    case ReadTag("TITLE"):
        FInTitle = true;
        FEndTag = "/TITLE";
        break;
    case ReadTag("/TITLE"):
        FInTitle = false;
        FEndTag.clear();
        Parsed.Title = std::move(FTitleText);
        FTitleText.clear();
        break;
    default:
        break;
    }
}

void TvxHTMLParser::FileLink(std::string_view Link)
{
    // Every test reads the link upper-cased; the helpers compare as if it were, and positions
    // are the same in both, so no upper-cased copy is made.
    const TScheme Scheme = ReadScheme(Link);

    // The file name: past the scheme (or the 7 characters of a mail link), past the last
    // "/", and before the query; none when what remains holds no ".".
    std::string_view Rest = Link;
    if (Scheme.Separator != 0)
        Rest.remove_prefix(Scheme.Separator + 2);
    else if (Scheme.MailTo)
        Rest.remove_prefix(7);
    if (const void *Slash = Rest.empty() ? nullptr : memrchr(Rest.data(), '/', Rest.size()))
        Rest.remove_prefix(std::size_t(static_cast<const char *>(Slash) - Rest.data()) + 1);
    std::string_view FileName;
    if (Rest.find('.') != std::string_view::npos)
        FileName = Rest.substr(0, Rest.find('?'));

    // The extension: from the last ".", unless a backslash or ":" follows it.
    std::string_view Extension;
    const auto Last = std::find_if(FileName.rbegin(), FileName.rend(),
                                   [](char C) { return C == '.' || C == '\\' || C == ':'; });
    if (Last != FileName.rend() && *Last == '.')
        Extension = FileName.substr(std::size_t(FileName.rend() - Last) - 1);

    if (TLocalRemote TParsed::*const Pair = FileTypePair(Extension)) {
        TStringList TLocalRemote::*const Side =
            Scheme.HTTP ? &TLocalRemote::Remote : &TLocalRemote::Local;
        (Parsed.*Pair.*Side).Add(Link);
    }

    if (Scheme.MailTo)
        Parsed.EMails.Add(Link.substr(7));
    else if (Scheme.FTP)
        Parsed.FTPlinks.Add(Link);
    else if (Scheme.HTTP)
        Parsed.HTTPlinks.Add(Link);
    else if (Scheme.Separator == 0)
        Parsed.Locallinks.Add(Link);
    else if (OnFoundHyperlink)
        OnFoundHyperlink(*this, std::string(Link));
}

std::string TvxHTMLParser::GetAttribute(std::string_view Tag, std::string_view Name)
{
    return std::string(AttributeView(Tag, Name));
}

std::string TvxHTMLParser::AttributeValue(std::string_view AttributeText)
{
    return std::string(AttributeValueView(AttributeText));
}

std::string TvxHTMLParser::TextBetween(std::string_view Text, char Character)
{
    return std::string(TextBetweenView(Text, Character));
}
