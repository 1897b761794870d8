#pragma once

#include <cstdint>

namespace Utils {

// Money and the collection totals are 32-bit and rewards are added to them without a bound. Every
// addition goes through these so a long-played profile stops at the largest value instead of
// wrapping round to a negative balance.

// value + delta, kept within the 32-bit signed range.
int SaturatingAdd(int value, std::int64_t delta);

// As SaturatingAdd, but never below 0: for counts (collected totals, videos watched).
int SaturatingAddCount(int count, std::int64_t delta);

}  // namespace Utils
