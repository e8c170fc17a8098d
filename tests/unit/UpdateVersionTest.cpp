/*
 * Checks that compareVersions gives 1, 0 or -1 as the first version is newer, equal or older.
 * Spaces and trailing zero parts don't count, parts compare as numbers (10 beats 1), and text with
 * no leading number ranks below 1.0.1.
 */
#include "services/UpdateVersion.h"

#include <gtest/gtest.h>

namespace orbel::online
{

TEST(CompareVersions, AgainstTheRunningVersion)
{
    struct Case
    {
        const char* latest;
        int expected;
    };
    const Case cases[] = {
        {"1.0.1", 0},    {"1.0.1.0", 0}, {" 1.0.1 ", 0}, {"1.0.10", 1}, {"1.1", 1},  {"2", 1},
        {"2.0-beta", 1}, {"1.0", -1},    {"V1.2", -1},   {"", -1},      {"1..2", 1}, {"0.9.9", -1},
    };

    for (const auto& c : cases)
        EXPECT_EQ(compareVersions(c.latest, "1.0.1"), c.expected) << c.latest;
}

TEST(CompareVersions, IsAntisymmetric)
{
    EXPECT_EQ(compareVersions("1.0.1", "1.0.10"), -1);
    EXPECT_EQ(compareVersions("", ""), 0);
    // An empty version and "0" compare as equal.
    EXPECT_EQ(compareVersions("0", ""), 0);
}

} // namespace orbel::online
