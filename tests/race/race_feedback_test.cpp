/*
 * Checks what the race interface shows and signals when a gate is passed and when the clock runs
 * low. Each test starts with a run already under way and the normal colours and sizes noted, then
 * steps the engine frame by frame and compares the texts with those values. Ticks arrive through a
 * static event and are gathered in a list, so their order and number can be checked as well.
 */
#include "race/race_feedback.h"

#include <vector>

#include "race_fixture.h"

namespace cd::test {
namespace {

using UI::RaceFeedback;

class RaceFeedbackTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        RaceFeedback::OnLastSecondsTick.SubscribeUnowned([this](int left) { ticks.push_back(left); });
        Enter();
        ASSERT_TRUE(Tap("StartTrackPanel/Run"));
        feedback = Ui()->GetComponent<RaceFeedback>();
        ASSERT_TRUE(feedback && feedback->checkpoints && feedback->timer && feedback->flash);
        // Read before the first gate and the last seconds, while nothing is highlighted; the tests
        // expect exactly these values back after each effect.
        counterColor = feedback->checkpoints->color();
        counterSize = feedback->checkpoints->fontSize();
        timerColor = feedback->timer->color();
        timerSize = feedback->timer->fontSize();
    }

    RaceFeedback* feedback = nullptr;
    std::vector<int> ticks;
    Color counterColor{0.0f}, timerColor{0.0f};
    int counterSize = 0, timerSize = 0;
};

TEST_F(RaceFeedbackTest, APassedGateFlashesTheCounterAndTheScreenForAMoment) {
    EXPECT_FALSE(feedback->flash->enabled()) << "no flash before a gate";
    Pass(1);
    // The start counts as the first of the route's four points, so the first gate makes it 2.
    EXPECT_EQ(TextOf(Ui()->checkpoints), "2/4");
    EXPECT_TRUE(feedback->flash->enabled());
    EXPECT_GT(feedback->flash->color().a, 0.0f);
    EXPECT_NE(feedback->checkpoints->color(), counterColor);
    EXPECT_GT(feedback->checkpoints->fontSize(), counterSize);
    float alpha = feedback->flash->color().a;
    engine.Step();
    EXPECT_LT(feedback->flash->color().a, alpha) << "it fades";

    RunSeconds(RaceFeedback::kFlashSeconds);
    EXPECT_FALSE(feedback->flash->enabled()) << "gone within its moment";
    EXPECT_EQ(feedback->checkpoints->color(), counterColor);
    EXPECT_EQ(feedback->checkpoints->fontSize(), counterSize);

    Pass(2);
    EXPECT_TRUE(feedback->flash->enabled()) << "every gate flashes";
}

TEST_F(RaceFeedbackTest, TheClocksLastFiveSecondsTickInRedAndAnExtensionStartsThemAgain) {
    RunSeconds(54.5);  // 5.5 s left of track 2's 60
    EXPECT_TRUE(ticks.empty());
    EXPECT_EQ(feedback->timer->color(), timerColor);
    EXPECT_EQ(feedback->timer->fontSize(), timerSize);

    // Each second pops the timer as it begins and eases it back before the next.
    std::vector<int> sizeAtTick, sizeLate;
    // 5.5 s are 88 frames; the limit of 96 ends the loop even if the clock never stops the run.
    for (int frame = 0; frame < 6 * kFramesPerSecond && Mission()->trackStarted; ++frame) {
        size_t before = ticks.size();
        engine.Step();
        if (ticks.size() > before) {
            sizeAtTick.push_back(feedback->timer->fontSize());
            EXPECT_EQ(feedback->timer->color(), RaceFeedback::kWarningColor);
        } else if (!sizeAtTick.empty() && sizeLate.size() < sizeAtTick.size() && Mission()->trackStarted &&
                   std::fmod(Mission()->trackData->RequiredTime - Mission()->trackTime, 1.0f) < 0.2f) {
            // Taken once for each tick, so sizeLate[i] belongs to sizeAtTick[i]. With frames of
            // 1/16 s the first match comes three frames before the next whole second, for example
            // at 4.1875 s left, as 0.1875 is below 0.2.
            sizeLate.push_back(feedback->timer->fontSize());
        }
    }
    EXPECT_EQ(ticks, (std::vector<int>{5, 4, 3, 2, 1}));
    ASSERT_EQ(sizeAtTick.size(), 5u);
    ASSERT_GE(sizeLate.size(), 4u);
    for (size_t i = 0; i < sizeLate.size(); ++i) {
        EXPECT_GT(sizeAtTick[i], timerSize);
        EXPECT_LT(sizeLate[i], sizeAtTick[i]);
    }
    EXPECT_FALSE(Mission()->trackStarted) << "the time is up";

    // Fifteen more seconds: the timer looks as it did, and the last five tick again.
    Mission()->AddTimeAndContinue();
    engine.Step();
    EXPECT_EQ(feedback->timer->color(), timerColor);
    EXPECT_EQ(feedback->timer->fontSize(), timerSize);
    ticks.clear();
    // 14.9 s round to 238 frames; with the step above that makes 239, one short of the 240 in
    // fifteen seconds, so the last tick has come but the added time is not yet used up.
    RunSeconds(14.9);
    EXPECT_EQ(ticks, (std::vector<int>{5, 4, 3, 2, 1}));
}

}  // namespace
}  // namespace cd::test
