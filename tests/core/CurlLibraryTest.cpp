/*
 * Checks that CurlVersionProblem accepts libcurl 7.85.0 and the later versions given, and for each
 * earlier one names that version beside 7.85.0.
 */
#include "CurlLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(CurlLibrary, OnlyAVersionWithTheProtocolOptionsIsUsed)
{
    const struct
    {
        // Major, minor and patch take one byte each, so 0x075402 reads as 7.84.2 and 0x080b01 as
        // 8.11.1.
        unsigned Number;
        std::optional<std::string> Problem;
    } Cases[] = {
        {0x075500, std::nullopt},
        {0x075501, std::nullopt},
        {0x080000, std::nullopt},
        {0x080b01, std::nullopt},
        {0x075402, "libcurl 7.84.2 is older than 7.85.0, the oldest whose options the fetch uses"},
        {0x074a00, "libcurl 7.74.0 is older than 7.85.0, the oldest whose options the fetch uses"},
        {0x065500, "libcurl 6.85.0 is older than 7.85.0, the oldest whose options the fetch uses"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(CurlVersionProblem(C.Number), C.Problem) << std::hex << C.Number;
}

} // namespace
