#include "MetaTags.h"

#include "Text.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

constexpr std::string_view Meta = "meta";
constexpr std::size_t JoinReach = Meta.size() - 1; // bytes on each side that a join can pair

// Whether Left's last bytes and Right's first bytes spell "meta" across the join.
bool MetaAcrossJoin(std::string_view Left, std::string_view Right)
{
    char Window[2 * JoinReach];
    const std::size_t LeftPart = std::min(Left.size(), JoinReach);
    const std::size_t RightPart = std::min(Right.size(), JoinReach);
    std::copy_n(Left.end() - LeftPart, LeftPart, Window);
    std::copy_n(Right.begin(), RightPart, Window + LeftPart);
    return Contains(std::string_view(Window, LeftPart + RightPart), Meta);
}

// The text that the cut pieces leave behind in the copy of the page: the text before each
// piece stays, so "meta" can stand in it, also spelt across the places where pieces were cut
// out. Only that answer and the last bytes are kept, not the text itself.
class TKeptText
{
public:
    void Append(std::string_view Run)
    {
        FHasMeta = FHasMeta || MetaAcrossJoin(FTail, Run) || Contains(Run, Meta);
        FTail.append(Run.substr(Run.size() - std::min(Run.size(), JoinReach)));
        FTail.erase(0, FTail.size() - std::min(FTail.size(), JoinReach));
    }
    void Clear()
    {
        FHasMeta = false;
        FTail.clear();
    }
    // Whether the kept text followed by Rest holds "meta".
    bool HasMetaBefore(std::string_view Rest, bool RestHasMeta) const
    {
        return FHasMeta || RestHasMeta || MetaAcrossJoin(FTail, Rest);
    }

private:
    bool FHasMeta = false;
    std::string FTail;
};

template <typename CharT>
std::vector<std::size_t> OverwriteEach(std::span<CharT> Scratch,
                                       std::basic_string_view<CharT> Keyword)
{
    constexpr CharT Hash = CharT('#');
    std::vector<std::size_t> Offsets;
    if (Keyword.find_first_not_of(Hash) == Keyword.npos) // empty, or '#' only
        return Offsets;
    const std::size_t Length = Keyword.size();
    const bool HasHash = Keyword.find(Hash) != Keyword.npos;

    // Border[I]: the length of the longest proper prefix of Keyword[0..I] that is also its
    // suffix, so that a mismatch never moves back in Scratch (Knuth-Morris-Pratt).
    std::vector<std::size_t> Border(Length, 0);
    for (std::size_t I = 1, Matched = 0; I < Length; ++I) {
        while (Matched > 0 && Keyword[I] != Keyword[Matched])
            Matched = Border[Matched - 1];
        if (Keyword[I] == Keyword[Matched])
            ++Matched;
        Border[I] = Matched;
    }

    const auto End = Scratch.end();
    auto Next = Scratch.begin(); // no occurrence starts before Next
    std::size_t Matched = 0;
    while (Next != End) {
        if (Matched == 0) {
            Next = std::find(Next, End, Keyword[0]);
            if (Next == End)
                break;
        }
        while (Matched > 0 && *Next != Keyword[Matched])
            Matched = Border[Matched - 1];
        if (*Next == Keyword[Matched])
            ++Matched;
        ++Next;
        if (Matched < Length)
            continue;

        const std::size_t Found = static_cast<std::size_t>(Next - Scratch.begin()) - Length;
        Offsets.push_back(Found);
        std::fill_n(Scratch.begin() + static_cast<std::ptrdiff_t>(Found), Length, Hash);
        // Nothing before Found matched, and only windows that overlap the new '#' run changed.
        // A keyword without '#' cannot match any of them, so the search goes on after the run;
        // one with '#' may now match a window that starts up to Length - 1 before it.
        const std::size_t Resume = HasHash ? Found - std::min(Found, Length - 1) : Found + Length;
        Next = Scratch.begin() + static_cast<std::ptrdiff_t>(Resume);
        Matched = 0;
    }
    return Offsets;
}

} // namespace

TStringList ExtractMetaTags(std::string_view PageText)
{
    return ExtractMetaTags(PageText, std::numeric_limits<std::size_t>::max()).Tags;
}

TMetaTagScan ExtractMetaTags(std::string_view PageText, std::size_t Limit)
{
    // The copy S of the page is never built: it is always the kept text followed by the part of
    // the page from Rest on. The kept text holds neither "<" nor ">", so the first "<" (A) and
    // the first ">" (B) of S are those of the page from Rest on.
    TMetaTagScan Scan;
    TKeptText Kept;
    const std::size_t LastMeta = PageText.rfind(Meta);
    std::size_t Rest = 0;
    std::size_t A = PageText.find('<');
    while (A != PageText.npos) {
        const bool RestHasMeta = LastMeta != PageText.npos && LastMeta >= Rest;
        if (!Kept.HasMetaBefore(PageText.substr(Rest), RestHasMeta))
            break;
        const std::size_t B = PageText.find('>', Rest);
        if (B == PageText.npos) // without a ">" no piece can form any more
            break;
        if (B < A) {
            // The cut would take nothing and the scan would stand still: drop the text up to
            // this ">" and go on, so that a stray ">" in the text hides no tag after it.
            Kept.Clear();
            Rest = B + 1;
            continue;
        }
        const std::string_view Piece = PageText.substr(A, B - A + 1);
        if (Contains(Piece, Meta)) {
            if (Scan.Count < Limit)
                Scan.Tags.Add(std::string(Piece));
            ++Scan.Count;
        }
        Kept.Append(PageText.substr(Rest, A - Rest));
        Rest = B + 1;
        A = PageText.find('<', Rest);
    }
    return Scan;
}

void SplitDelimited(char Delimiter, std::string_view Text, TStringList &List)
{
    const auto IsSeparator = [Delimiter](char C) {
        const auto Code = static_cast<unsigned char>(C);
        return (Code >= 1 && Code <= 32) || C == Delimiter;
    };
    List.Clear();
    auto P = Text.begin();
    const auto End = Text.end();
    for (;;) {
        P = std::find_if_not(P, End, IsSeparator);
        if (P == End)
            return;
        if (*P != '"') {
            const auto Start = P;
            P = std::find_if(P, End, IsSeparator);
            List.Add(std::string(Start, P));
            continue;
        }
        const auto Opening = ++P;
        std::string Phrase;
        for (;;) {
            const auto Quote = std::find(P, End, '"');
            if (Quote == End) { // unclosed: the rest as it stands, and the split ends
                List.Add(std::string(Opening, End));
                return;
            }
            Phrase.append(P, Quote);
            P = Quote + 1;
            if (P == End || *P != '"')
                break;
            Phrase += '"';
            ++P;
        }
        List.Add(std::move(Phrase));
    }
}

std::vector<std::size_t> OverwriteOccurrences(std::span<char> Scratch, std::string_view Keyword)
{
    return OverwriteEach(Scratch, Keyword);
}

std::vector<std::size_t> OverwriteOccurrences(std::span<char16_t> Scratch,
                                              std::u16string_view Keyword)
{
    return OverwriteEach(Scratch, Keyword);
}
