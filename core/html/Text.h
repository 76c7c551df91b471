// Text rules shared by the whole core: byte strings, positions counted from 1, exact
// comparisons, and case changes that touch only the letters A-Z and a-z (bytes of 128 and
// above are never changed, whatever the locale).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// Position (from 1) of the first occurrence of Sub in S, or 0 when it does not occur or
// either text is empty.
std::size_t Pos(std::string_view Sub, std::string_view S);

inline bool Contains(std::string_view S, std::string_view Sub)
{
    return Pos(Sub, S) != 0;
}

constexpr char UpperChar(char C)
{
    return (C >= 'a' && C <= 'z') ? char(C - 'a' + 'A') : C;
}
constexpr char LowerChar(char C)
{
    return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C;
}

constexpr bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

// A == B with the letters A-Z and a-z each equal to their other case.
constexpr bool EqualsIgnoringCase(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return LowerChar(X) == LowerChar(Y);
           });
}

std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);

// S without the spaces and tabs at its ends: the optional white space around an HTTP header
// field's name and value and around a cookie's parts.
std::string_view Trimmed(std::string_view S);

// Text from the network as it may appear in a message: every byte outside printable ASCII
// shown as "?", and a text longer than Longest cut there and ended with "...".
std::string Printable(std::string_view Text, std::size_t Longest = 200);
