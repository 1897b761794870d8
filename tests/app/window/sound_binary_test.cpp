// The game's sound as SDL's disk audio driver records it from the built binary: a free ride with
// the music off is heard with the sound setting on and silent with it off.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace cd::test {
namespace {

// The window opens its device for 32-bit float stereo at 48 kHz; the disk driver writes that.
struct Level {
    double seconds = 0, rms = 0, peak = 0;
};
Level Measure(const std::filesystem::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples;
    float x;
    while (in.read(reinterpret_cast<char*>(&x), sizeof x)) samples.push_back(x);
    Level l;
    l.seconds = static_cast<double>(samples.size()) / 2 / 48000;
    double sum = 0;
    for (float s : samples) {
        sum += static_cast<double>(s) * s;
        l.peak = std::max(l.peak, static_cast<double>(std::abs(s)));
    }
    l.rms = samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
    return l;
}

TEST(SoundBinary, AFreeRideWithTheMusicOffIsHeardWithTheSoundOnAndSilentWithItOff) {
    TempDir dir;
    struct Case {
        const char* name;
        int music, sound;
        bool heard;
    };
    // The sound setting is the master volume of everything, the music too.
    const std::vector<Case> cases = {{"on", 0, 1, true}, {"off", 0, 0, false}, {"music", 1, 0, false}};
    std::string all;
    for (const Case& c : cases) {
        auto data = dir / c.name;
        std::filesystem::create_directories(data);
        WriteFile(data / "prefs.json",
                  "{\"entries\": {\"MusicPlayer.IsPlaying\": {\"int\": " + std::to_string(c.music) +
                      "}, \"SoundVolume\": {\"int\": " + std::to_string(c.sound) + "}}}");
        // Five seconds each (the window keeps 60 frames a second), side by side.
        all += "(env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + (data / "out.raw").string() +
               " " + GameBinary().string() + " play --quiet --free-ride 0 --autopilot --frames 300 --data-dir " +
               data.string() + " >" + (data / "log.txt").string() + " 2>&1; echo $? >" + (data / "rc").string() +
               ") & ";
    }
    GameRun r = RunShell(all + "wait");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = dir / c.name;
        ASSERT_EQ(ReadFile(data / "rc"), "0\n") << ReadFile(data / "log.txt");
        Level l = Measure(data / "out.raw");
        EXPECT_GT(l.seconds, 4.0) << "the recording covers the run";
        if (c.heard) {
            EXPECT_GT(l.rms, 0.02);
            EXPECT_LE(l.peak, 1.0);
        } else {
            EXPECT_EQ(l.peak, 0.0) << "not a sample above silence";
        }
    }
}

}  // namespace
}  // namespace cd::test
