#include "race/race_sounds.h"

#include <gmock/gmock.h>

#include "platform/audio/audio_listener.h"
#include "platform/device/device.h"
#include "race_fixture.h"
#include "support/sound_log.h"

namespace cd::test {
namespace {

// The track run of the race fixture (60 s, three gates) with the sound effects made before the
// city comes, as the menu makes them, and the city's race sounds.
class RaceSoundsTest : public RaceTest {
protected:
    void EnterWithSounds() {
        MakeSoundEffects();
        Enter();
        GameObject* go = GameObject::Create("Sounds");
        go->SetActive(false);
        auto* sounds = go->AddComponent<Game::RaceSounds>();
        sounds->gate = "Sounds/gate";
        sounds->tick = "Sounds/countdown_tick";
        sounds->finish = "Sounds/finish";
        sounds->failure = "Sounds/failure";
        go->SetActive(true);
    }
    void Step() {
        engine.Step();
        log.Watch();
    }

    SoundLog log;
};

TEST_F(RaceSoundsTest, EachGateChimesAndTheLastSoundsTheFinishInstead) {
    EnterWithSounds();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    log.Watch();
    Pass(1);
    log.Watch();
    Pass(2);
    log.Watch();
    EXPECT_EQ(log.Count("Sounds/gate"), 2);

    // Paused over the chime: it stands where it was until the run goes on.
    ASSERT_TRUE(Tap("Stats/PauseButton"));
    auto chimeAt = [] {
        for (auto* s : Game::SoundEffects::Instance->gameObject()->GetComponentsInChildren<AudioSource>())
            if (s->isPlaying() && s->clip()->name() == "Sounds/gate") return s->time();
        return -1.0f;
    };
    float held = chimeAt();
    ASSERT_GT(held, 0.0f);
    RunSeconds(2);
    EXPECT_EQ(chimeAt(), held);
    ASSERT_TRUE(Tap("PausePanel/ExitPanel/Back"));

    Pass(3);
    log.Watch();
    EXPECT_EQ(log.Count("Sounds/gate"), 2) << "the last gate is the finish";
    EXPECT_EQ(log.Count("Sounds/finish"), 1);
    EXPECT_EQ(log.Count("Sounds/failure"), 0);
}

TEST_F(RaceSoundsTest, EachOfTheLastFiveSecondsTicksAndTheRunThatRunsOutSoundsTheFailure) {
    Device::SetReachability(NetworkReachability::NotReachable);  // no extension offer: it fails at once
    EnterWithSounds();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    RunSeconds(50);
    EXPECT_EQ(log.Count("Sounds/countdown_tick"), 0);
    std::vector<float> tickedAtLeft;
    for (int frame = 0; frame < 12 * kFramesPerSecond; ++frame) {
        int before = log.Count("Sounds/countdown_tick");
        float left = Mission()->trackData->RequiredTime - Mission()->trackTime;
        Step();
        if (log.Count("Sounds/countdown_tick") > before) tickedAtLeft.push_back(left);
    }
    // Heard in the frame the clock reached 5, 4, 3, 2 and 1 seconds left (frames of 1/16 s).
    ASSERT_EQ(tickedAtLeft.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(tickedAtLeft[static_cast<size_t>(i)], 5.0f - i + 1.0f / 32, 1.0f / 32);
    EXPECT_TRUE(Shown(Ui()->FailTrackPopup));
    EXPECT_EQ(log.Count("Sounds/failure"), 1);
    EXPECT_FALSE(AudioListener::pause()) << "the failure panel lets it be heard";
    EXPECT_EQ(log.Count("Sounds/finish"), 0);
}

}  // namespace
}  // namespace cd::test
