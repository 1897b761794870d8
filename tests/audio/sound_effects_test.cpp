/*
 * Checks the game's sound effects and the engine's note with the real clips under "Sounds/". The
 * effects tests share a fixture whose engine runs in steps of 0.01 s: a test makes the effects
 * player, starts clips through the static Play or by clicking buttons, steps the engine, then
 * reads the audio sources found below the player's object. The engine's note is checked first as a
 * plain calculation from speed and drive, then on a source that follows a registered car.
 */
#include "audio/sound_effects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio/engine_sound.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "support/sound_log.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using Game::EngineSound;
using Game::SoundEffects;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kSounds[] = {"engine_loop", "pickup_map",   "pickup_car", "pickup_money",
                                   "bonus_money", "camera_flash", "gate",       "countdown_tick",
                                   "finish",      "failure",      "tap"};

TEST(SoundGenerator, TheCommittedSoundsAreWhatTheToolMakesAndEachDecodesToAClip) {
    // The empty program only probes for python3, so a machine without it stops here with a hint
    // instead of failing below as if the sounds were out of date.
    ASSERT_EQ(std::system("python3 -c '' >/dev/null 2>&1"), 0) << "python3 runs the generator: scripts/install-deps.sh";
    auto repo = SourceResourcesDir().parent_path();
    std::string cmd = "python3 " + (repo / "tools" / "soundgen" / "soundgen.py").string() + " --check";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "regenerate with: python3 tools/soundgen/soundgen.py";

    Engine engine;
    for (const char* name : kSounds) {
        auto clip = AudioClip::Load(std::string("Sounds/") + name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GE(clip->length(), 0.05f) << name;
        EXPECT_LE(clip->length(), 2.0f) << name;
    }
}

// Frames of 1/100 s, so the shortest sound (a 0.06 s tap) is seen playing.
class SoundEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    static std::shared_ptr<const AudioClip> Clip(const char* name) {
        return AudioClip::Load(std::string("Sounds/") + name);
    }
    // Goes through SoundEffects::Instance, so a test has to make the player before it calls this
    // or Sounding().
    std::vector<AudioSource*> Voices() const {
        std::vector<AudioSource*> out;
        for (auto* s : SoundEffects::Instance->gameObject()->GetComponentsInChildren<AudioSource>()) out.push_back(s);
        return out;
    }
    int Sounding() const {
        int n = 0;
        for (auto* s : Voices()) n += s->isPlaying();
        return n;
    }

    // The frame step has to be in the options when the engine member is built, which happens
    // before SetUp() runs.
    static EngineOptions Options() {
        EngineOptions o;
        o.frameStep = 0.01;
        return o;
    }

    Engine engine{Options()};
};

TEST_F(SoundEffectsTest, SoundsOverlapUpToTheVoicesAndThenTheOneNearestItsEndGivesWay) {
    SoundEffects* effects = MakeSoundEffects();
    ASSERT_EQ(Voices().size(), static_cast<size_t>(SoundEffects::kDefaultVoices));
    SoundEffects::Play(Clip("finish"));  // 1.6 s
    engine.RunSeconds(1.0);
    // Together with the finish these fill every voice. When the gate is played, the finish has
    // about 0.59 s left (1.6 - 1.01) and each failure about 1.49 s, so the finish is the one to
    // give way.
    for (int i = 0; i < SoundEffects::kDefaultVoices - 1; ++i) SoundEffects::Play(Clip("failure"));  // 1.5 s
    engine.Step();
    EXPECT_EQ(Sounding(), SoundEffects::kDefaultVoices);
    SoundEffects::Play(Clip("gate"));
    std::vector<std::string> clips;
    for (auto* s : Voices()) clips.push_back(s->isPlaying() ? s->clip()->name() : "-");
    EXPECT_EQ(std::count(clips.begin(), clips.end(), "Sounds/finish"), 0) << "the finish was nearly over";
    EXPECT_EQ(std::count(clips.begin(), clips.end(), "Sounds/gate"), 1);
    engine.RunSeconds(2.0);
    EXPECT_EQ(Sounding(), 0) << "each plays once";

    SoundEffects::Play(nullptr);  // a field left empty: no sound, no fault
    EXPECT_EQ(Sounding(), 0);
    effects->gameObject()->SetActive(false);
    SoundEffects::Play(Clip("gate"));
    EXPECT_EQ(Sounding(), 0) << "a switched-off effects player plays nothing";
}

// The global pause (the pause panel, the extension offer) holds the game's sounds where they are;
// a tap on a button sounds through it, so the pause panel's own buttons answer.
TEST_F(SoundEffectsTest, ThePauseHoldsTheSoundsButATapOnAButtonThatDoesSomethingStillSounds) {
    MakeSoundEffects();
    SoundLog log;
    SoundEffects::Play(Clip("finish"));
    engine.RunSeconds(0.5);
    AudioListener::SetPause(true);
    auto* button = GameObject::Create("Resume")->AddComponent<Button>();
    // The empty listener is what makes this button count as doing something; the pedal has none,
    // so its click succeeds without a tap.
    button->onClick.SubscribeUnowned([] {});
    auto* pedal = GameObject::Create("Throttle")->AddComponent<Button>();
    ASSERT_TRUE(button->Click());
    ASSERT_TRUE(pedal->Click());
    log.Run(engine, 3);
    EXPECT_THAT(log.started, ElementsAre("Sounds/finish", "Sounds/tap")) << "one tap, for the button with a listener";
    int taps = 0;
    for (auto* s : Voices())
        if (s->isPlaying() && s->clip()->name() == "Sounds/tap") {
            // Three frames of 0.01 s have passed since the click, so a tap that runs through the
            // pause stands at 0.03 s, give or take a frame.
            EXPECT_NEAR(s->time(), 0.03f, 0.011f) << "not held";
            ++taps;
        }
    EXPECT_EQ(taps, 1);
    engine.RunSeconds(1.0);
    float heldAt = 0;
    // Searches by clip and not by isPlaying(), so the position is read however a held source
    // reports itself. Without the hold the finish would have moved on to about 1.53 s.
    for (auto* s : Voices())
        if (s->clip() && s->clip()->name() == "Sounds/finish") heldAt = s->time();
    EXPECT_NEAR(heldAt, 0.5f, 0.011f) << "held while paused";
    AudioListener::SetPause(false);
    // The finish has 1.1 s left (1.6 - 0.5), so 1.2 s is just enough to end it.
    engine.RunSeconds(1.2);
    EXPECT_EQ(Sounding(), 0);
}

TEST_F(SoundEffectsTest, TheFirstPlayerLastsTheRunAndALaterCopyRemovesOnlyItself) {
    SoundEffects* first = MakeSoundEffects();
    // The scene makes a player of its own, so loading it puts a second one beside the first, which
    // must survive the change of scene.
    SceneManager::RegisterScene("Next", [](Scene&) { MakeSoundEffects(); });
    ASSERT_TRUE(SceneManager::LoadScene("Next"));
    engine.RunFrames(3);
    EXPECT_EQ(SoundEffects::Instance.get(), first);
    EXPECT_EQ(SceneManager::FindObjectsOfType<SoundEffects>().size(), 1u);
    SoundLog log;
    auto* back = GameObject::Create("Back")->AddComponent<Button>();
    back->onClick.SubscribeUnowned([] {});
    back->Click();
    log.Run(engine, 1);
    EXPECT_EQ(log.Count("Sounds/tap"), 1) << "one tap, not one per copy";
}

TEST_F(SoundEffectsTest, AClipNameThatNamesNoClipIsALoadErrorNamingTheField) {
    const char* doc =
        R"({"objects": [{"name": "Audio", "components": [{"type": "SoundEffects", "tap": "Sounds/tapp"}]}]})";
    try {
        SceneFileBuilder("scenes/bad_sounds.json").BuildScene(ParseJson(doc));
        ADD_FAILURE() << "loaded";
    } catch (const JsonError& e) {
        EXPECT_THAT(e.what(), HasSubstr("SoundEffects on 'Audio': tap: no audio clip 'Sounds/tapp'"));
    }
}

// The engine's note: pitch through the gears, level with the pedal.
TEST(EngineSoundNote, ClimbsThroughEachGearDropsAtTheChangeAndIsLouderOnThePedal) {
    EngineSound sound;
    // The share is speed as a part of top speed. A negative volume means that only the pitch of
    // that row is checked.
    struct Case {
        float share, drive, pitch, volume;
    };
    const float lift = EngineSound::kRevsAfterShift;
    const float p0 = sound.idlePitch, p1 = sound.topPitch, v0 = sound.idleVolume, v1 = sound.fullVolume;
    // The rows pin the formula down. Volume takes 0.6 of its range from the drive and 0.4 from the
    // revs: full drive at rest gives revs of 0.3, so 0.6 + 0.4 * 0.3 = 0.72 of the range. A gear's
    // top still belongs to that gear, so 0.14 has full pitch, while 0.1401 is 0.0001 / 0.16 of the
    // way through second gear (0.14 to 0.30) and starts from kRevsAfterShift. Drive counts by
    // size, not sign: -3 gives full volume.
    for (Case c : {
             Case{0.0f, 0.0f, p0, v0},                                                         // idling
             Case{0.0f, 1.0f, p0 + (p1 - p0) * 0.3f, v0 + (v1 - v0) * (0.6f + 0.4f * 0.3f)},   // revving at rest
             Case{0.14f, 1.0f, p1, v1},                                                        // top of first
             Case{0.1401f, 1.0f, p0 + (p1 - p0) * (lift + 0.0001f / 0.16f * (1 - lift)), -1},  // just into second
             Case{0.30f, 0.0f, p1, v0 + (v1 - v0) * 0.4f},  // coasting at the top of second
             Case{1.0f, 1.0f, p1, v1},                      // flat out
             Case{2.0f, -3.0f, p1, v1},                     // out of range: clamped
         }) {
        EngineSound::Note n = sound.NoteFor(c.share, c.drive);
        EXPECT_NEAR(n.pitch, c.pitch, 1e-3f) << c.share << " " << c.drive;
        if (c.volume >= 0) {
            EXPECT_NEAR(n.volume, c.volume, 1e-3f) << c.share << " " << c.drive;
        }
    }
    // Within every gear the pitch rises with the speed.
    float last = 0;
    for (float s = 0.0f; s <= 1.0f; s += 0.01f) {
        float p = sound.NoteFor(s, 0.5f).pitch;
        bool shifted = false;
        // The pitch may drop at a gear change, so the comparison is skipped when a gear top lies
        // between the previous sample and this one. With a top of 0.14, that is the first step
        // past 0.14.
        for (float top : EngineSound::kGearTops) shifted |= s - 0.01f < top && s > top;
        if (!shifted) {
            EXPECT_GE(p, last - 1e-5f) << s;
        }
        last = p;
    }
}

TEST_F(SoundEffectsTest, TheEngineNoteFollowsThePlayersCarAndIsQuietWithoutOne) {
    GameObject* go = GameObject::Create("Sounds");
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(Clip("engine_loop"));
    source->SetPlayOnAwake(false);
    auto* sound = go->AddComponent<EngineSound>();
    sound->source = source;
    go->SetActive(true);
    engine.Step();
    EXPECT_FALSE(source->isPlaying()) << "no car yet";

    GameObject* carObject = GameObject::Create("Car");
    auto* body = carObject->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto* car = carObject->AddComponent<VehicleCar>();
    VehicleRegistry::RegisterPlayerVehicle(car);
    engine.Step();
    ASSERT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop());
    EXPECT_NEAR(source->pitch(), sound->idlePitch, 1e-3f);
    EXPECT_NEAR(source->volume(), sound->idleVolume, 1e-3f);

    // The division by 3.6 turns km/h into the m/s the body takes: a maxSpeed of 200 would give 25
    // m/s, or 90 km/h.
    body->SetVelocity({0, 0, 0.5f * car->maxSpeed / 3.6f * 0.9f});  // 45% of the top speed, third gear
    engine.RunSeconds(1.0);
    // Taken from the speed and drive the car itself reports, so the check is on how the source
    // follows the car, not on the car's physics.
    EngineSound::Note expected = sound->NoteFor(car->speed() / car->maxSpeed, car->appliedDrive());
    EXPECT_NEAR(source->pitch(), expected.pitch, 1e-3f) << "settled on the note within a second";
    EXPECT_GT(source->pitch(), sound->idlePitch + 0.3f);

    Destroy(carObject);
    // Two frames, so the removal of the car and the sound's answer to it need not fall in the same
    // one.
    engine.Step();
    engine.Step();
    EXPECT_FALSE(source->isPlaying()) << "the car is gone";
}

}  // namespace
}  // namespace cd::test
