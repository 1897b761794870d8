#include "platform/core/random.h"

#include <random>

#include "platform/core/app_static.h"

namespace cd {
namespace {

constexpr std::uint32_t kSeed = 20240501;
AppStatic<std::mt19937> g_generator{std::mt19937(kSeed)};

}  // namespace

void Random::InitState(std::uint32_t seed) { g_generator.get().seed(seed); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Drawn from the raw engine so the sequence is the same on every standard library.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(g_generator.get()() % span));
}

float Random::value() { return static_cast<float>(g_generator.get()()) / 4294967295.0f; }

}  // namespace cd
