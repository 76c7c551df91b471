/*
 * Checks the Text.h helpers against fixed tables: Pos as a one-based search, case changes limited
 * to ASCII letters, and Trimmed on blanks.
 */
#include "Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, PosCountsFromOneAndGivesZeroForEmptyOrMissing)
{
    struct
    {
        const char *Sub, *S;
        std::size_t Expected;
    } Cases[] = {{"a", "abc", 1}, {"c", "abc", 3}, {"bc", "abcbc", 2},
                 {"x", "abc", 0}, {"", "abc", 0},  {"a", "", 0},
                 {"", "", 0},     {"A", "abc", 0}, {"abcd", "abc", 0}};
    // An empty needle gives 0 even within an empty string, and matching is case sensitive.
    for (const auto &C : Cases)
        EXPECT_EQ(Pos(C.Sub, C.S), C.Expected) << "Pos(\"" << C.Sub << "\", \"" << C.S << "\")";
}

TEST(Text, CaseChangesTouchOnlyAsciiLetters)
{
    EXPECT_EQ(UpperCase("aZ09 \xe9\xff{`@["), "AZ09 \xe9\xff{`@[");
    EXPECT_EQ(LowerCase("Az09 \xc9\xdf{`@["), "az09 \xc9\xdf{`@[");
}

TEST(Text, TrimmedDropsSpacesAndTabsAtTheEndsOnly)
{
    struct
    {
        // Only spaces and tabs are trimmed; CR, LF and byte 0xA0 stay.
        std::string_view S, Expected;
    } Cases[] = {{" \ta b\t ", "a b"}, {"a", "a"},        {" \t ", ""}, {"", ""},
                 {"\rx\n", "\rx\n"},   {"\xa0x", "\xa0x"}};
    for (const auto &C : Cases)
        EXPECT_EQ(Trimmed(C.S), C.Expected) << "Trimmed(\"" << C.S << "\")";
}

} // namespace
