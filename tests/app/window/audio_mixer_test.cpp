#include "app/window/audio_mixer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

// A second of a 441 Hz tone at half scale, mono at 48 kHz, as a WAV file of the resources.
void WriteTone(const std::filesystem::path& file) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> samples(48000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(2 * M_PI * 441 * i / 48000.0);
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
}

// An engine whose resources hold the tone, and a source of it, stopped.
struct Tone {
    TempDir resources;
    std::unique_ptr<Engine> engine;
    AudioSource* source = nullptr;
    Tone() {
        std::filesystem::create_directories(resources / "Music");
        WriteTone(resources / "Music/tone.wav");
        EngineOptions options;
        options.resources = resources.path();
        engine = std::make_unique<Engine>(options);
        source = GameObject::Create("Music")->AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
        source->SetClip(AudioClip::Load("Music/tone"));
    }
};

float Loudest(const std::vector<float>& out) {
    float m = 0;
    for (float x : out) m = std::max(m, std::abs(x));
    return m;
}

// The sources' state, as the audio layer holds it, is what is heard.
TEST(AudioMixer, PlaysThePlayingSourcesAtTheirVolumeAndIsSilentWhenTheSoundIsOff) {
    Tone tone;
    AudioSource* source = tone.source;
    ASSERT_NE(source->clip(), nullptr);
    source->SetVolume(0.5f);
    source->Play();
    tone.engine->Step();

    app::AudioMixer mixer(48000);
    std::vector<float> out(2 * 4800);
    mixer.Sync();
    ASSERT_EQ(mixer.voiceCount(), 1u);
    mixer.Mix(out.data(), 4800);
    EXPECT_NEAR(Loudest(out), 0.25f, 0.01f);    // the tone's half scale at half volume
    EXPECT_EQ(out[100 * 2], out[100 * 2 + 1]);  // mono on both sides

    // The sound setting off: the master volume at 0.
    AudioListener::SetVolume(0.0f);
    mixer.Sync();
    mixer.Mix(out.data(), 4800);
    EXPECT_EQ(Loudest(out), 0.0f);
    AudioListener::SetVolume(1.0f);

    // Held by the global pause, then stopped: nothing.
    AudioListener::SetPause(true);
    mixer.Sync();
    mixer.Mix(out.data(), 4800);
    EXPECT_EQ(Loudest(out), 0.0f);
    AudioListener::SetPause(false);
    source->Stop();
    mixer.Sync();
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

// The sound thread waits while the voices are synced: the clip's file is read before that.
TEST(AudioMixer, PreloadDecodesThePlayingClipsSoTheSyncReadsNoFile) {
    Tone tone;
    tone.source->Play();
    app::AudioMixer mixer(48000);
    mixer.Preload();
    std::filesystem::remove(tone.resources / "Music/tone.wav");
    mixer.Sync();
    EXPECT_EQ(mixer.voiceCount(), 1u);
}

// Zero crossings of the mixed signal in one channel: twice the tone's frequency a second.
int Crossings(const std::vector<float>& out) {
    int n = 0;
    for (size_t i = 2; i < out.size(); i += 2)
        if ((out[i - 2] < 0) != (out[i] < 0)) ++n;
    return n;
}

TEST(AudioMixer, ThePitchRaisesTheToneAndALoopRunsOnThroughItsEnd) {
    Tone tone;
    AudioSource* source = tone.source;
    source->SetLoop(true);
    source->SetPitch(1.5f);
    source->Play();
    app::AudioMixer mixer(48000);
    mixer.Sync();
    std::vector<float> out(2 * 4800);  // 0.1 s heard: 0.15 s of the clip
    mixer.Mix(out.data(), 4800);
    EXPECT_NEAR(Crossings(out), 2 * 441 * 1.5 * 0.1, 3);

    // Near the loop's end the voice wraps before the source does: that is no jump to follow.
    source->SetTime(0.95f);
    app::AudioMixer late(48000);
    late.Sync();
    late.Mix(out.data(), 4800);  // the voice is now 0.1 s into the next round
    late.Sync();                 // the source still stands at 0.95
    late.Mix(out.data(), 480);
    EXPECT_NEAR(out[0], 0.5f * std::sin(2 * M_PI * 441 * 0.1), 0.02) << "the voice went on from where it was";
}

// Several loud sounds at once are squeezed under full scale, not clipped: louder stays louder.
TEST(AudioMixer, LoudSoundsTogetherBendUnderFullScaleAndQuietOnesAreUntouched) {
    EXPECT_EQ(app::AudioMixer::Limit(0.25f), 0.25f);
    EXPECT_EQ(app::AudioMixer::Limit(-app::AudioMixer::kKnee), -app::AudioMixer::kKnee);
    float last = app::AudioMixer::kKnee;
    for (float x : {0.7f, 1.0f, 1.5f, 3.0f}) {
        float y = app::AudioMixer::Limit(x);
        EXPECT_GT(y, last) << x;
        EXPECT_LT(y, 1.0f) << x;
        EXPECT_EQ(app::AudioMixer::Limit(-x), -y);
        last = y;
    }
    EXPECT_EQ(app::AudioMixer::Limit(std::nanf("")), 0.0f);

    Tone tone;
    tone.source->Play();
    app::AudioMixer mixer(48000);
    mixer.Sync();
    app::AudioMixer::Voice again = {mixer.Decode("Music/tone"), 0.0, 1.0f};
    mixer.SetVoice(&again, again);
    mixer.SetVoice(&tone, again);  // three tones of half scale in step: 1.5 at the peaks
    std::vector<float> out(2 * 4800);
    mixer.Mix(out.data(), 4800);
    EXPECT_NEAR(Loudest(out), app::AudioMixer::Limit(1.5f), 1e-3f);
}

TEST(AudioMixer, AVoiceKeepsItsPlaceUnlessTheSourceJumps) {
    Tone tone;
    AudioSource* source = tone.source;
    source->Play();
    app::AudioMixer mixer(48000);
    mixer.Sync();
    std::vector<float> a(2 * 480), b(2 * 480);
    mixer.Mix(a.data(), 480);  // 10 ms on, the source still at 0: a small drift is kept
    mixer.Sync();
    mixer.Mix(b.data(), 480);
    EXPECT_NE(a[2], b[2]);
    source->SetTime(0.5f);  // a seek: the voice follows
    mixer.Sync();
    mixer.Mix(b.data(), 480);
    EXPECT_NEAR(b[0], 0.5f * std::sin(2 * M_PI * 441 * 0.5), 1e-3);
}

}  // namespace
}  // namespace cd::test
