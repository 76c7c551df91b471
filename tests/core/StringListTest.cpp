/*
 * Checks TStringList through gtest. SetText's line splitting is driven by a table of named cases,
 * each applied to a list that already holds a line, so the tests also show that SetText replaces
 * the old contents. Other tests cover adding, indexing with range checks on non-const and const
 * access, copying, clearing and moving. Each test builds its own lists.
 */
#include "StringList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Name becomes the generated test name, so each must be unique and valid as a gtest name.
struct TSetTextCase
{
    const char *Name;
    std::string Text;
    TStringList Lines;
};

class SetText : public testing::TestWithParam<TSetTextCase>
{};

TEST_P(SetText, SplitsAtEveryLineBreakRule)
{
    // Starting with "old line" shows SetText discards earlier lines; the Empty case must end with
    // no lines at all.
    TStringList List{"old line"};
    List.SetText(GetParam().Text);
    EXPECT_EQ(List, GetParam().Lines);
}

// A break at the end adds no line, so "a\n\n" gives {"a", ""}, while "\n\r" counts as two breaks.
// A NUL ends the text even right after a break. Strings built with an explicit length keep their
// embedded NULs.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetText,
    testing::Values(TSetTextCase{"Empty", "", {}}, TSetTextCase{"OneLine", "abc", {"abc"}},
                    TSetTextCase{"CrLf", "a\r\nb", {"a", "b"}},
                    TSetTextCase{"LoneCr", "a\rb", {"a", "b"}},
                    TSetTextCase{"LoneLf", "a\nb", {"a", "b"}},
                    TSetTextCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                    TSetTextCase{"BreakAtEndAddsNothing", "a\r\n", {"a"}},
                    TSetTextCase{"TwoBreaksAtEnd", "a\n\n", {"a", ""}},
                    TSetTextCase{"OnlyABreak", "\n", {""}},
                    TSetTextCase{"EmptyLinesInMiddleRemain", "a\r\n\r\n\nb", {"a", "", "", "b"}},
                    TSetTextCase{"NulEndsText", std::string("ab\0cd\nef", 8), {"ab"}},
                    TSetTextCase{"NulAfterBreak", std::string("ab\n\0cd", 6), {"ab"}},
                    TSetTextCase{"LeadingNul", std::string("\0ab", 3), {}},
                    TSetTextCase{"HighBytesAreOrdinary", "\xe9t\xe9\r\xff", {"\xe9t\xe9", "\xff"}}),
    [](const testing::TestParamInfo<TSetTextCase> &Info) { return Info.param.Name; });

TEST(StringList, AddCountIndexAndIteration)
{
    TStringList List;
    List.Add("one");
    List.Add("");
    List.Add("three");
    ASSERT_EQ(List.Count(), 3);
    List[1] = "two";
    std::string Joined;
    for (const std::string &Line : List)
        Joined += Line + ";";
    EXPECT_EQ(Joined, "one;two;three;");
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
}

TEST(StringList, IndexOutsideTheListThrows)
{
    TStringList List{"a"};
    EXPECT_THROW(List[1], std::out_of_range);
    // A negative index throws rather than counting from the end.
    EXPECT_THROW(List[-1], std::out_of_range);
    const TStringList &Const = List;
    EXPECT_THROW(Const[1], std::out_of_range);
}

TEST(StringList, AssignmentCopiesTheLines)
{
    TStringList Source{"a", "b"};
    TStringList Target{"x"};
    Target = Source;
    // Changing the source after assignment must leave the target as it was, so the lines are not
    // shared.
    Source[0] = "changed";
    EXPECT_EQ(Target, (TStringList{"a", "b"}));
}

TEST(StringList, ClearedLinesAreGoneThoughTheirRoomIsKept)
{
    // The first line is long, yet after Clear the list must compare equal to an empty one and
    // still accept new lines.
    TStringList List{"a long line that does not fit in a small string", "b", "c"};
    List.Clear();
    EXPECT_EQ(List, TStringList{});
    EXPECT_EQ(List.begin(), List.end());
    EXPECT_THROW(List[0], std::out_of_range);
    List.Add("x");
    List.Add(std::string("y"));
    EXPECT_EQ(List, (TStringList{"x", "y"}));
    const TStringList Copy = List;
    EXPECT_EQ(Copy, (TStringList{"x", "y"}));

    TStringList Moved = std::move(List);
    EXPECT_EQ(Moved, (TStringList{"x", "y"}));
    EXPECT_EQ(List.Count(), 0); // a moved-from list is empty, and may be refilled
    List.Add("z");
    EXPECT_EQ(List, TStringList{"z"});
    Moved = Copy;
    Moved.SetText("p\nq");
    EXPECT_EQ(Moved, (TStringList{"p", "q"}));
}

} // namespace
