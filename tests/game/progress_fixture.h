#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/wall_clock.h"
#include "support/test_support.h"

namespace cd::test {

// A run on the progress fixtures: cars 0 (from start, default colour 2), 1 and 2; cities 0 (from
// start, 2 map fragments) and 1 (3 cameras, 1998 fragments, 40 parts, 4 money pick-ups); tracks
// 0 to 2. The wall clock stands at 2024-03-10 12:00:00 UTC.
class ProgressTest : public ::testing::Test {
protected:
    static EngineOptions Options() { return FixtureOptions("progress"); }
    static constexpr auto kNoon = std::chrono::sys_days{std::chrono::year{2024} / 3 / 10} + std::chrono::hours{12};

    void SetUp() override {
        Log::SetConsoleEnabled(false);
        WallClock::SetFake(kNoon);
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    Engine engine{Options()};
};

}  // namespace cd::test
