/*
 * Checks the gate in front of interstitials: a request passes when the remote switch is on and the
 * start delay, counted in real time from the application's start, is over. The second half checks
 * the menu component, which sends its requests through that gate. Remote values are set with
 * overrides, RunUntil brings the clock to a chosen moment, and the service's request count tells
 * whether the gate let a call through.
 */
#include "ads/interstitial_api.h"

#include <gtest/gtest.h>

#include <optional>

#include "ads/menu_interstitial.h"
#include "ads_fixture.h"
#include "platform/core/time.h"
#include "platform/services/remote_settings.h"

namespace ads::test {
namespace {

using Interstitials::InterstitialAPI;
using Interstitials::MenuInterstitial;

class InterstitialApiTest : public AdsTest {
protected:
    // The controller is started before any request, so a count of 0 points to the gate and not to
    // an ad service that was never set up.
    void SetUp() override { StartedController(); }
    // Runs until this much real time has passed since the application started.
    void RunUntil(double seconds) { engine.RunSeconds(seconds - cd::Time::realtimeSinceStartup()); }
};

// One row: the remote values, the moment of the call and whether it passes. With no remote value
// the gate is off and the delay is 30 s, so the moments 10 and 31 lie on either side of the
// default.
struct GateCase {
    const char* name;
    std::optional<bool> enabled;  // "ads_show_global"; none: the service has no value
    std::optional<double> delay;  // "ads_start_delay"
    double at;                    // real seconds since the application started
    bool shows;
};

class InterstitialGate : public InterstitialApiTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(InterstitialGate, OpensOnlyWhenEnabledRemotelyAndAfterTheStartDelay) {
    // An empty field leaves the override out, so that the gate's own default is what gets tested.
    if (GetParam().enabled) cd::RemoteSettings::Override(InterstitialAPI::EnabledKey, *GetParam().enabled);
    if (GetParam().delay) cd::RemoteSettings::Override(InterstitialAPI::StartDelayKey, *GetParam().delay);
    RunUntil(GetParam().at);
    int impressions = 0;
    InterstitialAPI::Show([&] { ++impressions; });
    // Show does its work before it returns, callback included, so no frame is needed here. A
    // closed gate withholds the callback along with the interstitial.
    EXPECT_EQ(Count("interstitial"), GetParam().shows ? 1 : 0);
    EXPECT_EQ(impressions, GetParam().shows ? 1 : 0);
}

// The last two rows separate the conditions: a delay of 5 s opens the gate at 10 s, where the
// default would not, and a delay of 0 leaves the switch as the one thing that can stop the call.
INSTANTIATE_TEST_SUITE_P(Cases, InterstitialGate,
                         ::testing::Values(GateCase{"OffWithoutRemoteValues", std::nullopt, std::nullopt, 31, false},
                                           GateCase{"DefaultDelayAt10", true, std::nullopt, 10, false},
                                           GateCase{"DefaultDelayAt31", true, std::nullopt, 31, true},
                                           GateCase{"ShorterRemoteDelay", true, 5.0, 10, true},
                                           GateCase{"SwitchedOffRemotely", false, 0.0, 31, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterstitialApiTest, TheImpressionCallbackRunsEvenWhenNoInterstitialWasReady) {
    settings.interstitialReady = false;
    Configure();
    cd::RemoteSettings::Override(InterstitialAPI::EnabledKey, true);
    RunUntil(31);
    bool impression = false;
    InterstitialAPI::Show([&] { impression = true; });
    // The callback tells that the gate was passed, not that an ad was seen; code that waits for it
    // continues either way.
    EXPECT_TRUE(impression);
    EXPECT_EQ(Count("interstitial"), 0);
}

TEST_F(InterstitialApiTest, ReadsTheRemoteValuesAfreshOnEveryUse) {
    // All three calls happen at 31 s and just the middle one passes: first the switch has no
    // value, then it is on with the default 30 s, then the delay has become 60 s. A value
    // remembered from an earlier call would change the count.
    RunUntil(31);
    InterstitialAPI::Show();
    cd::RemoteSettings::Override(InterstitialAPI::EnabledKey, true);
    InterstitialAPI::Show();
    cd::RemoteSettings::Override(InterstitialAPI::StartDelayKey, 60.0);
    InterstitialAPI::Show();
    EXPECT_EQ(Count("interstitial"), 1);
    EXPECT_FLOAT_EQ(InterstitialAPI::StartDelay(), 60.0f);
}

TEST_F(InterstitialApiTest, WritesItsDevelopmentLinesOnlyInADevelopmentBuild) {
    cd::RemoteSettings::Override(InterstitialAPI::EnabledKey, true);
    RunUntil(31);
    {
        // This capture ends with its block, before the second one begins.
        cd::LogCapture log;
        InterstitialAPI::Show();
        EXPECT_EQ(log.Count("[InterstitialAPI]"), 0);
    }
    cd::Log::SetDevelopmentBuild(true);
    cd::LogCapture log;
    InterstitialAPI::Show();
    // Fatal on failure, because the lines are read by index below.
    ASSERT_EQ(log.Count("[InterstitialAPI]"), 3);
    EXPECT_EQ(log.Lines()[0].text, "[InterstitialAPI]: IsEnabled=True");
    // Compares just the beginning, as the current time goes on with decimals that depend on the
    // frames run.
    EXPECT_EQ(log.Lines()[1].text.rfind("[InterstitialAPI]: StartDelay=30 Current=31", 0), 0u) << log.Lines()[1].text;
    EXPECT_EQ(log.Lines()[2].text, "[InterstitialAPI]: Show");
    log.Clear();
    cd::RemoteSettings::Override(InterstitialAPI::EnabledKey, false);
    InterstitialAPI::Show();
    ASSERT_EQ(log.Count("[InterstitialAPI]"), 1) << "a closed gate stops after the first line";
    EXPECT_EQ(log.Lines()[0].text, "[InterstitialAPI]: IsEnabled=False");
}

// --- the menu's request ------------------------------------------------------------------------

class MenuInterstitialTest : public InterstitialApiTest {
protected:
    void SetUp() override {
        InterstitialApiTest::SetUp();
        // With the switch on and no delay the gate stands open, so the counts below depend on the
        // menu component alone.
        cd::RemoteSettings::Override(InterstitialAPI::EnabledKey, true);
        cd::RemoteSettings::Override(InterstitialAPI::StartDelayKey, 0.0);
    }
    // A menu scene opening: its component starts in the next frame.
    void OpenMenu(bool showOnStart) {
        cd::GameObject* go = cd::GameObject::Create("Menu");
        // showOnStart has to be set before the component starts, so the object stays inactive
        // until then.
        go->SetActive(false);
        go->AddComponent<MenuInterstitial>()->showOnStart = showOnStart;
        go->SetActive(true);
        engine.Step();
    }
};

TEST_F(MenuInterstitialTest, AsksOnlyAtTheFirstMenuStartOfTheRun) {
    EXPECT_TRUE(MenuInterstitial::isFirstStart) << "every run starts fresh";
    // The flag is static and outlives the menu object: the first component to start uses it up,
    // and the one made for the second menu finds it false.
    OpenMenu(true);
    EXPECT_EQ(Count("interstitial"), 1);
    EXPECT_FALSE(MenuInterstitial::isFirstStart);
    OpenMenu(true);  // back from a race
    EXPECT_EQ(Count("interstitial"), 1);
}

TEST_F(MenuInterstitialTest, AFirstStartThatDoesNotWantOneStillUsesUpTheFirstStart) {
    // The flag is cleared even though nothing was asked for, so the second menu, which does want
    // an interstitial, gets none.
    OpenMenu(false);
    OpenMenu(true);
    EXPECT_EQ(Count("interstitial"), 0);
}

TEST_F(MenuInterstitialTest, ShowGoesThroughTheGate) {
    // Opened without a request of its own, so the count of 1 below comes from Show, which works
    // although the first start is used up.
    OpenMenu(false);
    auto* menu = cd::SceneManager::FindObjectOfType<MenuInterstitial>();
    menu->Show();
    EXPECT_EQ(Count("interstitial"), 1);
    cd::RemoteSettings::Override(InterstitialAPI::EnabledKey, false);
    menu->Show();
    EXPECT_EQ(Count("interstitial"), 1);
}

}  // namespace
}  // namespace ads::test
