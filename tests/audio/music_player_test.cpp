#include "audio/music_player.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "audio/sound_volume.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/io/preferences.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using Game::MusicPlayer;

// A resources folder of its own with two short tracks in "Music"; frames of 0.1 s.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        std::filesystem::create_directories(dir / "Music");
        WriteFile(dir / "Music/a.json", R"({"kind": "AudioClip", "length": 3})");
        WriteFile(dir / "Music/b.json", R"({"kind": "AudioClip", "length": 3})");
        engine.emplace(EngineOptions{.frameStep = 0.1, .resources = dir.path()});
    }
    void TearDown() override {
        engine.reset();
        Log::SetConsoleEnabled(true);
    }

    MusicPlayer* Make(const char* name = "Music") {
        GameObject* go = GameObject::Create(name);
        auto* source = go->AddComponent<AudioSource>();
        // With automatic start off, playback seen by a test was started by the player.
        source->SetPlayOnAwake(false);
        // Inactive while it is put together, so the player does not awake before its source is
        // assigned.
        go->SetActive(false);
        auto* player = go->AddComponent<MusicPlayer>();
        player->source = source;
        go->SetActive(true);  // awakes with its source set, as a scene file would
        return player;
    }
    // Usable only after Make, since it goes through the static instance.
    AudioSource& Source() { return *MusicPlayer::Instance->source; }

    TempDir dir;
    std::optional<Engine> engine;
};

TEST_F(MusicTest, AFreshInstallPlaysAtEightyPercentAndStoresItsSettings) {
    Make();
    EXPECT_TRUE(Source().isPlaying());
    EXPECT_FLOAT_EQ(Source().volume(), 0.8f);
    // The fallback of -1 differs from the expected value, so a match proves that the key was
    // stored.
    EXPECT_EQ(Preferences::GetInt(MusicPlayer::IsPlayingKey, -1), 1);
    EXPECT_FLOAT_EQ(Preferences::GetFloat(MusicPlayer::VolumeKey, -1), 0.8f);
    MusicPlayer::SetVolume(0.5f);
    EXPECT_FLOAT_EQ(Source().volume(), 0.5f);
}

TEST_F(MusicTest, OffAndOnAgainResumesTheSameTrackWhereItStopped) {
    Make();
    engine->RunSeconds(1.0);
    auto clip = Source().clip();
    MusicPlayer::SetIsPlaying(false);
    float at = Source().time();
    // Longer than the two seconds or so left in the track: a player that took silence for the end
    // of a track would have moved on by now.
    engine->RunSeconds(5.0);
    EXPECT_TRUE(Source().isPaused()) << "no new track while the setting is off";
    MusicPlayer::SetIsPlaying(true);
    // The clip and the position are both compared, as a restart of the same track would pass on
    // the clip alone.
    EXPECT_EQ(Source().clip(), clip);
    EXPECT_FLOAT_EQ(Source().time(), at);
    EXPECT_TRUE(Source().isPlaying());
}

TEST_F(MusicTest, ATrackThatEndsWhileTheGameIsPausedIsFollowedOnlyAfterItResumes) {
    Make();
    Time::SetTimeScale(0.0f);
    engine->RunSeconds(4.0);  // past the end of the 3-second track: audio runs on real time
    EXPECT_FALSE(Source().isPlaying());
    Time::SetTimeScale(1.0f);
    engine->Step();
    EXPECT_TRUE(Source().isPlaying()) << "the next track follows at once";
    // Under two frames of 0.1 s, so this is a track just begun and not the old one near its third
    // second.
    EXPECT_LT(Source().time(), 0.2f);
}

TEST_F(MusicTest, ASecondPlayerRemovesItsObjectAndASecondSoundVolumeOnlyItself) {
    MusicPlayer* first = Make("First");
    Make("Second");
    GameObject* a = GameObject::Create("VolumeA");
    a->AddComponent<SoundVolume>();
    GameObject* b = GameObject::Create("VolumeB");
    b->AddComponent<SoundVolume>();
    // Gives both duplicates a frame to be removed before the scene is searched.
    engine->Step();
    EXPECT_EQ(MusicPlayer::Instance.get(), first);
    EXPECT_EQ(SceneManager::GetActiveScene()->Find("Second"), nullptr);
    EXPECT_NE(SceneManager::GetActiveScene()->Find("VolumeB"), nullptr) << "its object stays";
    EXPECT_EQ(b->GetComponent<SoundVolume>(), nullptr);

    // Silence in the next frame, full volume in the one after it is switched back.
    Preferences::SetInt(SoundVolume::Key, 0);
    engine->Step();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    // The listener's zero reaches the source, although the test never changes the source's own
    // volume.
    EXPECT_FLOAT_EQ(Source().effectiveVolume(), 0.0f);
    Preferences::SetInt(SoundVolume::Key, 1);
    engine->Step();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
}

// The window hears the sources after every frame, also the one in which the menu comes: the
// setting must already hold then, or the music's first moment plays at full volume with the sound
// off.
TEST_F(MusicTest, TheSoundSettingHoldsFromTheMomentTheVolumeComponentIsMade) {
    Preferences::SetInt(SoundVolume::Key, 0);
    Make();
    GameObject::Create("Volume")->AddComponent<SoundVolume>();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f) << "before any frame";
    EXPECT_FLOAT_EQ(Source().effectiveVolume(), 0.0f);
}

TEST_F(MusicTest, AnEmptyMusicFolderLeavesThePlayerSilent) {
    // Emptied before Make, so the player finds no tracks from the moment it awakes.
    std::filesystem::remove_all(dir / "Music");
    Make();
    engine->RunSeconds(1.0);
    EXPECT_FALSE(Source().isPlaying());
    EXPECT_TRUE(MusicPlayer::Instance->all.empty());
}

TEST(ShippedMusic, TheBuiltInTracksDecodeAsClipsOfSomeSeconds) {
    Engine engine;
    auto clips = AudioClip::LoadAll(MusicPlayer::MusicFolder);
    // Also keeps the loop below from passing on an empty list.
    ASSERT_GE(clips.size(), 3u);
    for (auto& c : clips) {
        EXPECT_GT(c->length(), 10.0f) << c->name();
        EXPECT_LT(c->length(), 60.0f) << c->name();
    }
}

}  // namespace
}  // namespace cd::test
