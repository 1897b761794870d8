/*
 * Checks a six-hour timer that writes only its start time to JSON and works out the rest from the
 * wall clock. Elapsed is now minus the start, Remaining is six hours minus Elapsed, and Progress
 * is the elapsed share of six hours, capped at 1 but free to go below 0. The tests move a fake
 * clock instead of waiting. A stored start that cannot be read counts as never started.
 */
#include "utils/timer.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/json_reader.h"
#include "platform/core/json_writer.h"
#include "platform/core/wall_clock.h"

namespace {

using namespace std::chrono;
using cd::WallClock;
using Utils::Timer;

// 2024-03-10 12:00:00 UTC
const WallClock::TimePoint kNoon = sys_days{year{2024} / 3 / 10} + 12h;

// The fake clock is static state, so SetUp puts it back to noon before each test. The engine
// member is constructed earlier than that.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { WallClock::SetFake(kNoon); }
    cd::Engine engine;
};

// Pastes startText into the JSON unescaped, so it must not contain quotes or backslashes.
Timer Stored(const std::string& startText) {
    Timer t;
    cd::FromJson(R"({"startTime":{"str":")" + startText + R"("}})", t);
    return t;
}

TEST_F(TimerTest, NeverStartedHasNoTimes) {
    // None of these match the stored form, month/day/year with a full time; the last one lacks
    // only the seconds.
    for (const char* text : {"", "garbage", "10.03.2024 12:00:00", "2024-03-10 12:00:00", "03/10/2024 12:00"}) {
        Timer t = Stored(text);
        EXPECT_FALSE(t.IsActive()) << text;
        EXPECT_EQ(t.Progress(), 0.0) << text;
        EXPECT_FALSE(t.StartTime()) << text;
        EXPECT_FALSE(t.Elapsed()) << text;
        EXPECT_FALSE(t.EndTime()) << text;
        EXPECT_FALSE(t.Remaining()) << text;
    }
}

TEST_F(TimerTest, RunsForSixHoursOnTheWallClock) {
    Timer t;
    t.Start();
    EXPECT_EQ(cd::ToJson(t), R"({"startTime":{"str":"03/10/2024 12:00:00"}})");
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(*t.Remaining(), 6h);
    EXPECT_EQ(t.Progress(), 0.0);

    WallClock::Advance(1500ms);
    EXPECT_LT(*t.Remaining(), 6h);
    EXPECT_GT(t.Progress(), 0.0);

    WallClock::SetFake(kNoon + 5h);
    EXPECT_TRUE(t.IsActive());
    EXPECT_NEAR(t.Progress(), 5.0 / 6.0, 1e-12);

    WallClock::SetFake(kNoon + 6h);
    EXPECT_FALSE(t.IsActive()) << "the end itself is no longer active";
    EXPECT_EQ(*t.Remaining(), 0s);
    EXPECT_EQ(t.Progress(), 1.0);

    WallClock::SetFake(kNoon + 30h);
    // Remaining goes on below zero: 6 h minus 30 h elapsed.
    EXPECT_EQ(*t.Remaining(), -24h);
    EXPECT_EQ(t.Progress(), 1.0) << "capped";

    t.Start();
    EXPECT_TRUE(t.IsActive()) << "starting again runs from now";
    // Clearing the start returns the timer to the never-started state, stored as an empty text.
    t.SetStartTime(std::nullopt);
    EXPECT_FALSE(t.StartTime());
    EXPECT_EQ(cd::ToJson(t), R"({"startTime":{"str":""}})");
}

TEST_F(TimerTest, AStartInTheFutureStaysActiveUntilSixHoursAfterIt) {
    Timer t = Stored("03/10/2024 15:00:00");  // the clock was set back 3 hours since
    // 12:00 minus 15:00 is -3 h; over 6 h that is -0.5, and 6 h minus -3 h leaves 9 h.
    EXPECT_EQ(*t.Elapsed(), -3h);
    EXPECT_DOUBLE_EQ(t.Progress(), -0.5);
    EXPECT_EQ(*t.Remaining(), 9h);
    WallClock::SetFake(kNoon + 8h + 59min);
    EXPECT_TRUE(t.IsActive());
    WallClock::SetFake(kNoon + 9h);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TimerTest, AStoredStartReadsBackToTheWholeSecond) {
    WallClock::SetFake(kNoon + 1234ms);
    Timer t;
    t.Start();
    EXPECT_EQ(*t.StartTime(), kNoon + 1234ms) << "in memory the full precision stays";
    Timer back;
    cd::FromJson(cd::ToJson(t), back);
    // The stored text has no fraction, so 12:00:01.234 comes back as 12:00:01.
    EXPECT_EQ(*back.StartTime(), kNoon + 1s);
}

TEST_F(TimerTest, StartsAtTheEdgesOfTheClockDoNotOverflow) {
    // The earliest and latest times the stored text can hold.
    Timer early = Stored("09/21/1677 00:12:44");
    Timer late = Stored("04/11/2262 23:47:16");
    ASSERT_TRUE(early.StartTime() && late.StartTime());
    EXPECT_FALSE(early.IsActive());
    EXPECT_EQ(early.Progress(), 1.0);
    EXPECT_LT(*early.Remaining(), 0s);
    EXPECT_TRUE(late.IsActive());
    EXPECT_LT(*late.Elapsed(), 0s);
    EXPECT_LT(late.Progress(), 0.0);
    // The span from the early start to this time is about 584 years, more than a signed 64-bit
    // nanosecond count can hold (about 292), so a bare subtraction would wrap to a negative value.
    WallClock::SetFake(WallClock::TimePoint::max());
    EXPECT_GT(*early.Elapsed(), 0s);
    // The opposite extreme: Elapsed is hugely negative, and taking it from six hours must not wrap
    // either.
    WallClock::SetFake(WallClock::TimePoint::min());
    EXPECT_LT(*late.Elapsed(), 0s);
    EXPECT_GT(*late.Remaining(), 0s);
}

}  // namespace
