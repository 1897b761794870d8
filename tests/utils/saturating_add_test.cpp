/*
 * Checks that adding a 64-bit delta to an int stops at the int limits instead of wrapping, and
 * that the count variant also stops at zero.
 */
#include "utils/saturating_add.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(SaturatingAdd, StopsAtTheEndsOfThe32BitRange) {
    struct Case {
        int value;
        std::int64_t delta;
        int sum;
        int count;
    };
    // INT_MAX - 10 plus 500 would pass the limit by 490, so both results are INT_MAX.
    const Case cases[] = {
        {100, 200, 300, 300},
        {INT_MAX - 10, 500, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {5, -10, -5, 0},
        {INT_MIN, -1, INT_MIN, 0},
        {0, INT64_MAX, INT_MAX, INT_MAX},
        {0, INT64_MIN, INT_MIN, 0},
        {-3, 1, -2, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Utils::SaturatingAdd(c.value, c.delta), c.sum) << c.value << " + " << c.delta;
        EXPECT_EQ(Utils::SaturatingAddCount(c.value, c.delta), c.count) << c.value << " + " << c.delta;
    }
}

}  // namespace
