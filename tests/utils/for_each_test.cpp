/*
 * Checks that ForEach visits elements in order, lets the callback change them and hands the
 * sequence back.
 */
#include "utils/for_each.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ForEach, RunsInOrderAndReturnsTheSameSequence) {
    std::vector<int> values{1, 2, 3};
    std::vector<int> seen;
    auto& same = Utils::ForEach(values, [&](int& v) {
        seen.push_back(v);
        v *= 10;
    });
    // Compares addresses, so returning a copy would fail.
    EXPECT_EQ(&same, &values);
    EXPECT_THAT(seen, ::testing::ElementsAre(1, 2, 3));
    EXPECT_THAT(Utils::ForEach(std::vector<int>{4, 5}, [](int& v) { ++v; }), ::testing::ElementsAre(5, 6));
}

}  // namespace
