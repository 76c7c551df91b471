/*
 * The shared text helpers: Pos as a 1-based search, case changes through UpperChar and LowerChar,
 * trimming of spaces and tabs, and masking of text for messages.
 */
#include "Text.h"

#include <algorithm>

std::size_t Pos(std::string_view Sub, std::string_view S)
{
    if (Sub.empty() || S.empty())
        return 0;
    const std::size_t Found = S.find(Sub);
    // Adding 1 makes the index 1-based, which keeps 0 free for "not found": "b" in "abc" gives 2.
    return Found == std::string_view::npos ? 0 : Found + 1;
}

std::string UpperCase(std::string_view S)
{
    std::string Result(S);
    std::transform(Result.begin(), Result.end(), Result.begin(), UpperChar);
    return Result;
}

std::string LowerCase(std::string_view S)
{
    std::string Result(S);
    std::transform(Result.begin(), Result.end(), Result.begin(), LowerChar);
    return Result;
}

std::string_view Trimmed(std::string_view S)
{
    const std::size_t First = S.find_first_not_of(" \t");
    if (First == std::string_view::npos)
        return {};
    // First found a non-blank byte, so the last one exists: " ab " gives substr(1, 2).
    return S.substr(First, S.find_last_not_of(" \t") - First + 1);
}

std::string Printable(std::string_view Text, std::size_t Longest)
{
    std::string Result(Text.substr(0, Longest));
    std::replace_if(
        Result.begin(), Result.end(), [](char C) { return C < 0x20 || C > 0x7E; }, '?');
    if (Text.size() > Longest)
        Result += "...";
    return Result;
}
