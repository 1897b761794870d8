/*
 * Runs the pacer of a city scene through its cycle and checks the warning window, the countdown
 * text and the number of interstitials. The warning opens at 145 s, counts down five seconds, and
 * the interstitial follows at 150 s, where the count starts again. SetUp builds the session, the
 * started ad service and the window first; each test then creates the pacer with Pacer, after any
 * change to those.
 */
#include "ads/game_interstitial.h"

#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "platform/core/time.h"
#include "platform/device/culture.h"
#include "scene_flow/session_data.h"

namespace ads::test {
namespace {

using Interstitials::GameInterstitial;

// A city scene's pacer with its warning window: a countdown text and a close button inside it.
class GameInterstitialTest : public AdsTest {
protected:
    void SetUp() override {
        // A fixed culture keeps the texts independent of the machine's settings.
        cd::Culture::SetCurrent(cd::Culture::EnglishUnitedStates());
        session = cd::GameObject::Create("Session")->AddComponent<Game::SessionData>();
        StartedController();
        window = cd::GameObject::Create("Warning");
        text = cd::GameObject::Create("Timer", window)->AddComponent<cd::Text>();
        text->SetText("Ad in {0} s");
        close = cd::GameObject::Create("Close", window)->AddComponent<cd::Button>();
    }

    GameInterstitial* Pacer() {
        cd::GameObject* go = cd::GameObject::Create("Interstitial");
        // Inactive while its fields are filled, so that the component finds its window, button and
        // text when it wakes.
        go->SetActive(false);
        auto* pacer = go->AddComponent<GameInterstitial>();
        pacer->window = window;
        pacer->close = close;
        pacer->timerText = text;
        go->SetActive(true);
        return pacer;
    }

    bool WarningShown() const { return window->activeSelf(); }

    Game::SessionData* session = nullptr;
    cd::GameObject* window = nullptr;
    cd::Text* text = nullptr;
    cd::Button* close = nullptr;
};

TEST_F(GameInterstitialTest, WarnsAt145SecondsCountsDownAndThenShowsTheInterstitial) {
    auto* pacer = Pacer();
    EXPECT_FALSE(WarningShown()) << "hidden when created";
    // The text's first content is kept as the template; the label itself is overwritten by the
    // countdown and loses its placeholder.
    EXPECT_EQ(pacer->timerKey, "Ad in {0} s");
    engine.RunSeconds(144.9);
    EXPECT_FALSE(WarningShown());
    engine.RunSeconds(0.2);
    EXPECT_TRUE(WarningShown());
    EXPECT_EQ(text->text(), "Ad in 5 s");
    // Now about 147.35 s: two whole seconds have gone from 5, which leaves 3.
    engine.RunSeconds(2.25);
    EXPECT_EQ(text->text(), "Ad in 3 s");
    engine.RunSeconds(2.6);
    EXPECT_EQ(Count("interstitial"), 0);
    // From 149.95 s to 150.05 s, across the end of the countdown.
    engine.RunSeconds(0.1);
    EXPECT_EQ(Count("interstitial"), 1);
    EXPECT_FALSE(WarningShown());
    // The next round counts from the interstitial.
    engine.RunSeconds(144.8);
    EXPECT_FALSE(WarningShown());
    // From 294.85 s to 300.15 s: counted from the first interstitial at about 150 s, the next is
    // due at about 300 s.
    engine.RunSeconds(5.3);
    EXPECT_EQ(Count("interstitial"), 2);
}

TEST_F(GameInterstitialTest, ClosingTheWarningShowsItAgainAndTheFirstCountdownStillEndsInOneInterstitial) {
    Pacer();
    // One second into the first countdown, which is due to end at 150 s.
    engine.RunSeconds(146);
    ASSERT_TRUE(WarningShown());
    cd::Time::SetTimeScale(0);
    ASSERT_TRUE(close->Click());
    EXPECT_FALSE(WarningShown());
    // Closing also resumes a paused game.
    EXPECT_EQ(cd::Time::timeScale(), 1.0f);
    engine.Step();
    EXPECT_TRUE(WarningShown()) << "still within 5 seconds of the period: a second countdown starts";
    // Now about 149.9 s, just short of the first countdown's end; the next 0.2 s crosses it.
    engine.RunSeconds(3.9);
    EXPECT_EQ(Count("interstitial"), 0);
    engine.RunSeconds(0.2);
    EXPECT_EQ(Count("interstitial"), 1) << "the first countdown ends when it was due, at 150 s";
    EXPECT_FALSE(WarningShown());
    engine.RunSeconds(5);
    EXPECT_EQ(Count("interstitial"), 1) << "the second one finds the window hidden";
    EXPECT_FALSE(WarningShown());
}

TEST_F(GameInterstitialTest, KeepsCountingWhileThePlayerIsPaused) {
    Pacer();
    cd::Time::SetTimeScale(0);
    engine.RunSeconds(145.1);
    EXPECT_TRUE(WarningShown());
    engine.RunSeconds(5.1);
    EXPECT_EQ(Count("interstitial"), 1);
}

TEST_F(GameInterstitialTest, StaysSilentOnline) {
    session->Multiplayer = true;
    Pacer();
    // Long enough for two full periods of 150 s, had the pacer been counting.
    engine.RunSeconds(400);
    EXPECT_FALSE(WarningShown());
    EXPECT_EQ(Count("interstitial"), 0);
}

TEST_F(GameInterstitialTest, AMissingServiceInterstitialStillRestartsTheCount) {
    settings.interstitialReady = false;
    Configure();
    auto* pacer = Pacer();
    engine.RunSeconds(150.1);
    EXPECT_EQ(Count("interstitial"), 0);
    EXPECT_FALSE(WarningShown());
    // A restart at 150 s leaves about 0.1 s on the count; without it the count would stand at 150.
    EXPECT_LT(pacer->time, 1.0f);
}

}  // namespace
}  // namespace ads::test
