/*
 * Checks a clock that reads the system time until a test sets or advances it, and then stands
 * still. The fake state outlives a test body, so each test starts with AppStatics::ResetAll(),
 * which brings the real clock back. Real readings cannot be predicted, so they are held between
 * two system_clock reads.
 */
#include "platform/core/wall_clock.h"

#include <gtest/gtest.h>

#include "platform/core/app_static.h"

namespace cd {
namespace {

using namespace std::chrono;

TEST(WallClock, RealUntilFakedAndEveryRunStartsReal) {
    AppStatics::ResetAll();
    auto before = system_clock::now();
    auto now = WallClock::Now();
    EXPECT_FALSE(WallClock::IsFake());
    EXPECT_GE(now, before);
    EXPECT_LE(now, system_clock::now());

    WallClock::SetFake(sys_days{2024y / May / 1} + 12h);
    AppStatics::ResetAll();
    EXPECT_FALSE(WallClock::IsFake());
    EXPECT_GE(WallClock::Now(), before);
}

TEST(WallClock, FakeTimeMovesOnlyWhenAdvanced) {
    AppStatics::ResetAll();
    const system_clock::time_point start = sys_days{2024y / May / 1} + 12h + 250ms;
    WallClock::SetFake(start);
    EXPECT_TRUE(WallClock::IsFake());
    EXPECT_EQ(WallClock::Now(), start);
    EXPECT_EQ(WallClock::Now(), start);  // frozen, to the tick

    WallClock::Advance(6h);
    EXPECT_EQ(WallClock::Now(), start + 6h);
    WallClock::Advance(-1s);
    EXPECT_EQ(WallClock::Now(), start + 6h - 1s);

    auto before = system_clock::now();
    WallClock::UseReal();
    EXPECT_FALSE(WallClock::IsFake());
    EXPECT_GE(WallClock::Now(), before);
}

TEST(WallClock, AdvancingTheRealClockFreezesItAhead) {
    AppStatics::ResetAll();
    auto before = system_clock::now();
    // With no fake set, Advance has to start from the real time of the call. That lies between
    // before and after, which bounds the frozen result by before + 2h and after + 2h.
    WallClock::Advance(2h);
    auto after = system_clock::now();
    EXPECT_TRUE(WallClock::IsFake());
    EXPECT_GE(WallClock::Now(), before + 2h);
    EXPECT_LE(WallClock::Now(), after + 2h);
    AppStatics::ResetAll();
}

}  // namespace
}  // namespace cd
