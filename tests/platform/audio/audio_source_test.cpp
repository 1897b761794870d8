/*
 * Checks audio playback by running the engine for a set time and comparing each source's position
 * in its clip. The position advances with real time multiplied by the pitch, then wraps or ends at
 * the clip's length; a source's own pause or the listener's global pause holds it. The listener's
 * pause and volume are shared by all sources and last for one engine, so tests run on an engine of
 * their own. The last tests load clips and sources from files and check how broken ones are
 * reported.
 */
#include "platform/audio/audio_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Frames are 1/60 s; playback is checked well away from frame edges.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // Makes a source with an in-memory clip, so no resource file is needed. It is returned
    // stopped; the test calls Play itself. The object's name matters, as the log check for
    // disabled sources expects 'Speaker'.
    AudioSource* Source(float clipLength, bool loop = false) {
        auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->SetClip(std::make_shared<const AudioClip>("beep", clipLength));
        s->SetLoop(loop);
        return s;
    }

    Engine engine;
};

TEST_F(AudioSourceTest, AClipWithoutLoopingEndsAtItsEnd) {
    AudioSource* s = Source(0.5f);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    engine.RunSeconds(0.25);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    // 0.25 + 0.3 is 0.55 s, past the 0.5 s clip. A source that has run out goes back to 0 rather
    // than staying at the end.
    engine.RunSeconds(0.3);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, ALoopingClipWrapsToTheStart) {
    AudioSource* s = Source(0.5f, true);
    s->Play();
    // 1.2 s is two full passes of 0.5 s plus 0.2 s into the third.
    engine.RunSeconds(1.2);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
}

TEST_F(AudioSourceTest, PlaybackRunsOnRealTimeWhileTheGameIsFrozen) {
    // At scale 0 game time stands still, yet the position below still reaches 0.4 s and the clip
    // ends before 0.6 s.
    Time::SetTimeScale(0.0f);
    AudioSource* s = Source(0.5f);
    s->Play();
    engine.RunSeconds(0.4);
    EXPECT_NEAR(s->time(), 0.4f, 1e-4f);
    engine.RunSeconds(0.2);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, TheGlobalPauseHoldsEverySourceButThoseThatIgnoreIt) {
    AudioSource* music = Source(1.0f);
    AudioSource* menuClick = Source(1.0f);
    menuClick->SetIgnoreListenerPause(true);
    music->Play();
    menuClick->Play();
    engine.RunSeconds(0.2);
    AudioListener::SetPause(true);
    // Two seconds would finish either clip of one second. Only the source that ignores the pause
    // gets there; the other stays at 0.2 s and still counts as playing, unlike after its own
    // Pause.
    engine.RunSeconds(2.0);
    EXPECT_TRUE(music->isPlaying()) << "held, not stopped";
    EXPECT_NEAR(music->time(), 0.2f, 1e-4f);
    EXPECT_FALSE(menuClick->isPlaying()) << "it ran to its end";
    AudioListener::SetPause(false);
    // The held time is not caught up: 0.2 + 0.5 gives 0.7.
    engine.RunSeconds(0.5);
    EXPECT_NEAR(music->time(), 0.7f, 1e-4f);
}

// The pitch is the rate through the clip: an engine note raised an octave runs twice as fast and
// so ends (or wraps) in half the time.
TEST_F(AudioSourceTest, ThePitchIsHowFastTheClipRuns) {
    AudioSource* once = Source(1.0f);
    AudioSource* loop = Source(1.0f, true);
    once->SetPitch(2.0f);
    loop->SetPitch(0.5f);
    once->Play();
    loop->Play();
    // In 0.25 s the double-speed clip covers 0.5 s and the half-speed one 0.125 s.
    engine.RunSeconds(0.25);
    EXPECT_NEAR(once->time(), 0.5f, 1e-4f);
    EXPECT_NEAR(loop->time(), 0.125f, 1e-4f);
    engine.RunSeconds(0.3);
    EXPECT_FALSE(once->isPlaying()) << "a second's clip at double speed is over after half a second";
    loop->SetPitch(3.0f);  // changed while it plays: from here on
    // The loop had reached 0.55 * 0.5 = 0.275 s. At triple speed 0.3 s adds 0.9, and 1.175 wraps
    // to 0.175; the new pitch does not rescale what was already played.
    engine.RunSeconds(0.3);
    EXPECT_NEAR(loop->time(), std::fmod(0.275f + 0.9f, 1.0f), 1e-3f);

    struct Case {
        float set, expected;
    };
    // Zero and negative pitches go to the minimum and 9 to the maximum. NaN compares false with
    // both bounds, so a plain clamp could let it through; it must become the normal pitch of 1.
    for (Case c : {Case{1.5f, 1.5f}, Case{0.0f, AudioSource::kMinPitch}, Case{-2.0f, AudioSource::kMinPitch},
                   Case{9.0f, AudioSource::kMaxPitch}, Case{std::numeric_limits<float>::quiet_NaN(), 1.0f}}) {
        once->SetPitch(c.set);
        EXPECT_EQ(once->pitch(), c.expected) << c.set;
    }
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceStopRewindsAndPlayStartsOver) {
    AudioSource* s = Source(2.0f);
    s->UnPause();  // nothing to resume
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    engine.RunSeconds(0.5);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // A second spent paused does not count, so after resuming, 0.5 + 0.25 gives 0.75.
    engine.RunSeconds(1.0);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    s->UnPause();
    engine.RunSeconds(0.25);
    EXPECT_NEAR(s->time(), 0.75f, 1e-4f);
    // Play on a source that is already playing starts over from 0; only UnPause goes on from the
    // held place.
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);
    s->SetTime(5.0f);
    EXPECT_EQ(s->time(), 2.0f) << "clamped to the clip";
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    s->Play();
    // The new clip does not start by itself, so a caller that changes clips has to call Play
    // again.
    s->SetClip(std::make_shared<const AudioClip>("other", 1.0f));
    EXPECT_FALSE(s->isPlaying()) << "a new clip stops the old one";
}

TEST_F(AudioSourceTest, ADisabledSourceNeitherPlaysNorKeepsPlaying) {
    LogCapture log;
    AudioSource* s = Source(2.0f);
    s->Play();
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    // This refused call accounts for the single log line: playing while enabled and then disabling
    // the source log nothing of the kind.
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(log.Count("AudioSource on 'Speaker': cannot play a disabled audio source"), 1);
    // Turned off before enabling, since play on awake would start the source by itself. What
    // remains shows that the playback cut off by disabling is not resumed.
    s->SetPlayOnAwake(false);
    s->SetEnabled(true);
    EXPECT_FALSE(s->isPlaying());
    s->SetPlayOnAwake(true);
    // Switching the whole object off and on counts as enabling the source, just as SetEnabled
    // does.
    s->gameObject()->SetActive(false);
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(s->isPlaying()) << "play on awake starts it whenever it is enabled";
    Destroy(s->gameObject());
    engine.RunFrames(2);  // a destroyed source drops out of playback quietly
}

struct VolumeCase {
    float set;
    float expected;
};

class MasterVolume : public ::testing::TestWithParam<VolumeCase> {};

// The suite has no fixture engine, so each case makes one. The effective volume is the source's
// own 0.5 times the clamped master: setting 1.5 gives 0.5 * 1, and setting -1 gives silence.
TEST_P(MasterVolume, IsClampedToZeroToOneAndScalesWhatSourcesPlay) {
    Engine engine;
    AudioListener::SetVolume(GetParam().set);
    EXPECT_EQ(AudioListener::volume(), GetParam().expected);
    auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    s->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.5f * GetParam().expected);
}

// NaN ends at 0 here, where the pitch falls back to 1.
INSTANTIATE_TEST_SUITE_P(Cases, MasterVolume,
                         ::testing::Values(VolumeCase{0.3f, 0.3f}, VolumeCase{1.5f, 1.0f}, VolumeCase{-1.0f, 0.0f},
                                           VolumeCase{0.0f, 0.0f},
                                           VolumeCase{std::numeric_limits<float>::quiet_NaN(), 0.0f}));

TEST(AudioListenerTest, PauseAndVolumeBelongToOneRun) {
    {
        // The inner scope destroys this engine before the second one is created, so the two runs
        // follow each other and never overlap.
        Engine first;
        AudioListener::SetPause(true);
        AudioListener::SetVolume(0.0f);
    }
    Engine second;
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST(AudioClipTest, BuiltInClipsLoadByNameAndByFolder) {
    Engine engine(FixtureOptions());
    auto beep = AudioClip::Load("audio/beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->name(), "audio/beep");
    EXPECT_EQ(beep->length(), 0.5f);
    // Comparing shared pointers compares addresses, so a second load has to return the same clip
    // object, not an equal copy.
    EXPECT_EQ(AudioClip::Load("audio/beep"), beep);
    // A name with no clip behind it gives null without throwing, and a folder without clips gives
    // an empty list. A file that exists but holds bad data throws instead, as the next test shows.
    EXPECT_EQ(AudioClip::Load("audio/nothing"), nullptr);
    std::vector<std::string> names;
    for (auto& c : AudioClip::LoadAll("audio/music")) names.push_back(c->name());
    EXPECT_THAT(names, ElementsAre("audio/music/amber_road", "audio/music/city_night"));
    EXPECT_TRUE(AudioClip::LoadAll("audio/empty").empty());
    EXPECT_THROW(AudioClip("bad", -1.0f), std::invalid_argument);
}

TEST(AudioClipTest, ANegativeLengthInAFileIsABrokenResource) {
    TempDir dir;
    WriteFile(dir / "clip.json", R"({"kind": "AudioClip", "length": -2})");
    EngineOptions o;
    o.resources = dir.path();
    Engine engine(o);
    // The exception is caught by hand because its text matters: it must name the resource and the
    // field. ADD_FAILURE covers the case where nothing is thrown.
    try {
        AudioClip::Load("clip");
        ADD_FAILURE() << "loaded";
    } catch (const ResourceError& e) {
        EXPECT_THAT(e.what(), HasSubstr("clip: length"));
    }
}

TEST(AudioSceneFileTest, SourcesLoadWithTheirClipsAndPlayOnAwake) {
    Engine engine(FixtureOptions());
    ASSERT_TRUE(SceneManager::LoadScene("audio_sources"));
    engine.Step();
    Scene* scene = SceneManager::GetActiveScene();
    auto* horn = scene->Find("Horn")->GetComponent<AudioSource>();
    auto* radio = scene->Find("Radio")->GetComponent<AudioSource>();
    EXPECT_EQ(horn->clip(), AudioClip::Load("audio/beep"));
    EXPECT_EQ(horn->volume(), 1.0f) << "clamped on load";
    EXPECT_TRUE(horn->loop());
    EXPECT_TRUE(horn->isPlaying());
    EXPECT_EQ(radio->clip()->length(), 96.0f);
    EXPECT_FALSE(radio->isPlaying());
    // The beep lasts 0.5 s, so a horn still sounding after 0.6 s shows that the loop setting from
    // the file took effect.
    engine.RunSeconds(0.6);
    EXPECT_TRUE(horn->isPlaying());

    const char* doc =
        R"({"objects": [{"name": "Horn", "components": [{"type": "AudioSource", "clip": "audio/honk"}]}]})";
    try {
        // The scene is built from the text above, and the path is given so that errors can name
        // it. A clip that AudioClip::Load would answer with null is an error here, reported with
        // both the object and the clip.
        SceneFileBuilder("scenes/bad_audio.json").BuildScene(ParseJson(doc));
        ADD_FAILURE() << "loaded";
    } catch (const JsonError& e) {
        EXPECT_THAT(e.what(), HasSubstr("scenes/bad_audio.json: AudioSource on 'Horn': no audio clip 'audio/honk'"));
    }
}

}  // namespace
}  // namespace cd::test
