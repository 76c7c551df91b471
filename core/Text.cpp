/*
 * Finds a 1-based substring position and builds case-converted copies byte by byte.
 */
#include "Text.h"

#include <algorithm>

std::size_t Pos(std::string_view Sub, std::string_view S)
{
    // An empty Sub or S gives 0, the same as absent; found positions shift by one, so Pos("b",
    // "abc") is 2.
    if (Sub.empty() || S.empty())
        return 0;
    const std::size_t Found = S.find(Sub);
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
