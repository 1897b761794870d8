#pragma once

#include <cstdint>

namespace cd {

// The game's random numbers: one generator per run, started from the same seed every run, so a
// headless run is repeated exactly. The window front-end may seed it from the clock.
class Random {
public:
    static void InitState(std::uint32_t seed);
    // A whole number from min to max - 1 (min when the range is empty).
    static int Range(int min, int max);
    // A number from 0 to 1.
    static float value();
};

}  // namespace cd
