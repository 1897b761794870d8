#include "utils/saturating_add.h"

#include <algorithm>
#include <limits>

namespace Utils {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<int>::min();
constexpr std::int64_t kMax = std::numeric_limits<int>::max();

// Both operands fit in 33 bits after clamping the delta, so the sum cannot overflow 64 bits.
std::int64_t WideSum(int value, std::int64_t delta) { return value + std::clamp(delta, 2 * kMin, 2 * kMax); }

}  // namespace

int SaturatingAdd(int value, std::int64_t delta) {
    return static_cast<int>(std::clamp(WideSum(value, delta), kMin, kMax));
}

int SaturatingAddCount(int count, std::int64_t delta) {
    return static_cast<int>(std::clamp<std::int64_t>(WideSum(count, delta), 0, kMax));
}

}  // namespace Utils
