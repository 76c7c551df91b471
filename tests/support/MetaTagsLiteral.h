// The meta-tag inspector's algorithms written step by step as they read: the tag scan cuts
// pieces from the front of a copy of the page and searches the whole copy again each time,
// the occurrence search starts from the front after every overwrite, and the splitter walks
// byte by byte. Slow on purpose; the tests and fuzzers hold the fast versions of MetaTags.h
// against them, and the benchmark runs the tag scan beside its fast version.
#pragma once

#include "StringList.h"
#include "Text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline TStringList LiteralExtractMetaTags(std::string_view PageText)
{
    TStringList Pieces;
    std::string S(PageText);
    const auto Recompute = [&S](std::size_t &A, long &B) {
        A = Pos("<", S);
        B = static_cast<long>(Pos(">", S)) - static_cast<long>(A) + 1;
    };
    std::size_t A;
    long B;
    Recompute(A, B);
    while (A > 0) {
        if (!Contains(S, "meta"))
            break;
        if (B <= 0) {
            // No progress: the first ">" is missing or stands before the first "<".
            const std::size_t Close = Pos(">", S);
            if (Close == 0)
                break;
            S.erase(0, Close);
        } else {
            const std::string Piece = S.substr(A - 1, static_cast<std::size_t>(B));
            if (Contains(Piece, "meta"))
                Pieces.Add(Piece);
            S.erase(A - 1, static_cast<std::size_t>(B));
        }
        Recompute(A, B);
    }
    return Pieces;
}

inline TStringList LiteralSplitDelimited(char Delimiter, std::string_view Text)
{
    const auto IsSeparator = [Delimiter](char C) {
        const unsigned Code = static_cast<unsigned char>(C);
        return (Code >= 1 && Code <= 32) || C == Delimiter;
    };
    TStringList List;
    std::size_t I = 0;
    while (I < Text.size()) {
        if (IsSeparator(Text[I])) {
            ++I;
            continue;
        }
        std::string Item;
        if (Text[I] != '"') {
            while (I < Text.size() && !IsSeparator(Text[I]))
                Item += Text[I++];
        } else {
            const std::size_t Opening = I++;
            bool Closed = false;
            while (I < Text.size() && !Closed) {
                if (Text[I] != '"')
                    Item += Text[I++];
                else if (I + 1 < Text.size() && Text[I + 1] == '"') {
                    Item += '"';
                    I += 2;
                } else {
                    Closed = true;
                    ++I;
                }
            }
            if (!Closed) {
                List.Add(std::string(Text.substr(Opening + 1)));
                return List;
            }
        }
        List.Add(Item);
    }
    return List;
}

// Keywords that the fast search skips (empty, or '#' only) are skipped here too: the literal
// loop would find an empty keyword at 0 and a '#' one in its own replacement for ever.
template <typename CharT>
std::vector<std::size_t> LiteralOverwriteOccurrences(std::basic_string<CharT> &Scratch,
                                                     std::basic_string_view<CharT> Keyword)
{
    std::vector<std::size_t> Offsets;
    if (Keyword.find_first_not_of(CharT('#')) == Keyword.npos)
        return Offsets;
    for (std::size_t P; (P = Scratch.find(Keyword)) != Scratch.npos;) {
        Offsets.push_back(P);
        Scratch.replace(P, Keyword.size(), Keyword.size(), CharT('#'));
    }
    return Offsets;
}
