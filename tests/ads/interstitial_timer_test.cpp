/*
 * Checks the pacer that lets an interstitial through once about 90 s of real time have gathered.
 * Moment stands for the game's calls: too early it does nothing, and once the timer is ready it
 * makes the attempt and restarts the count. ResetTimer restarts it without an attempt. The pacer
 * is reached through its static Instance, which has to survive scene loads and a second copy.
 */
#include "ads/interstitial_timer.h"

#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace ads::test {
namespace {

class InterstitialTimerTest : public AdsTest {
protected:
    void SetUp() override {
        StartedController();
        cd::GameObject::Create("Pacer")->AddComponent<InterstitialTimer>();
    }
    // A menu or race moment that suits an interruption.
    static void Moment() { InterstitialTimer::Instance->ShowInterstitialIfReady(); }
};

TEST_F(InterstitialTimerTest, LetsOneThroughOncePerPeriodAndThenCountsAgain) {
    engine.RunSeconds(89);
    Moment();
    EXPECT_EQ(Count("interstitial"), 0);
    EXPECT_FALSE(InterstitialTimer::Instance->IsTimerReady());
    engine.RunSeconds(2);
    EXPECT_TRUE(InterstitialTimer::Instance->IsTimerReady());
    Moment();
    Moment();  // a second moment right after: the count has restarted
    EXPECT_EQ(Count("interstitial"), 1);
    EXPECT_FALSE(InterstitialTimer::Instance->IsTimerReady());
    // Counted from the restart at 91 s: 89 s are too few, 90.1 s are enough.
    engine.RunSeconds(89);
    Moment();
    EXPECT_EQ(Count("interstitial"), 1);
    engine.RunSeconds(1.1);
    Moment();
    EXPECT_EQ(Count("interstitial"), 2);
}

TEST_F(InterstitialTimerTest, CountsRealTimeWhilePausedAndAcrossSceneLoads) {
    cd::SceneManager::RegisterScene("City", [](cd::Scene&) {});
    cd::Time::SetTimeScale(0);
    engine.RunSeconds(45);
    ASSERT_TRUE(cd::SceneManager::LoadScene("City"));
    // 45 + 46 = 91 s, enough only if the paused time before the load and after it both count.
    engine.RunSeconds(46);
    ASSERT_TRUE(InterstitialTimer::Instance);
    Moment();
    EXPECT_EQ(Count("interstitial"), 1);
}

TEST_F(InterstitialTimerTest, StartsCountingAgainAlsoWhenNoInterstitialWasReady) {
    settings.interstitialReady = false;
    Configure();
    cd::LogCapture log;
    engine.RunSeconds(91);
    Moment();
    EXPECT_EQ(Count("interstitial"), 0);
    EXPECT_TRUE(log.Contains("Interstitial Ad are not ready."));
    // The attempt itself restarts the count, so a failed one costs a whole period instead of being
    // repeated at the next moment.
    EXPECT_FALSE(InterstitialTimer::Instance->IsTimerReady());
}

TEST_F(InterstitialTimerTest, ResetTimerStartsTheCountAgain) {
    engine.RunSeconds(80);
    InterstitialTimer::Instance->ResetTimer();
    // 160 s in all would be well past the period; since the reset it is 80 s.
    engine.RunSeconds(80);
    Moment();
    EXPECT_EQ(Count("interstitial"), 0);
}

TEST_F(InterstitialTimerTest, ASecondTimerRemovesItsOwnObjectAndLeavesTheFirstCounting) {
    engine.RunSeconds(50);
    InterstitialTimer* first = InterstitialTimer::Instance.get();
    // The reference reads as empty once the object is destroyed, which a plain pointer could not
    // tell.
    cd::Ref<cd::GameObject> second(cd::GameObject::Create("Second pacer"));
    second->AddComponent<InterstitialTimer>();
    engine.Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(InterstitialTimer::Instance.get(), first);
    // The 50 s and one frame of 1/60 s: the first count ran on, neither restarted nor advanced
    // twice.
    EXPECT_NEAR(first->time, 50 + 1.0 / 60, 1e-3);
}

}  // namespace
}  // namespace ads::test
