/*
 * Checks how a ghost run is recorded, played back, stored and compared, feeding made-up poses
 * straight to the recorder with no scene behind them. The car's way comes from a formula, so the
 * pose played back can be held against the true one at each frame. Runs recorded this way also go
 * through the encoder and decoder, whole and with damaged bytes. The split text follows the
 * current culture, which is shared state, so the test that switches it ends by setting English.
 */
#include "race/ghost_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/device/culture.h"
#include "race/ghost_file.h"
#include "race/ghost_race.h"
#include "race/ghost_recorder.h"

namespace cd::test {
namespace {

using Game::GhostFile;
using Game::GhostFileError;
using Game::GhostPose;
using Game::GhostRecorder;
using Game::GhostRun;

// A car going round a circle of radius R at speed V, facing along its way.
constexpr float kRadius = 30.0f;
constexpr float kSpeed = 20.0f;

// The turn is minus the angle because the way at angle a is (-sin a, 0, cos a): at a = 0 the car
// stands at (30, 1, 0), heads along +z and needs no turn.
GhostPose OnCircle(double t) {
    double a = kSpeed * t / kRadius;
    GhostPose p;
    p.position = {kRadius * static_cast<float>(std::cos(a)), 1.0f, kRadius * static_cast<float>(std::sin(a))};
    p.rotation = glm::angleAxis(-static_cast<float>(a), glm::vec3(0, 1, 0));
    return p;
}

// From the turn between them, which keeps small angles exact where acos of a dot would not.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    glm::quat d = glm::inverse(a) * b;
    // d and -d are the same rotation, so |w| gives the short way round, between 0 and pi.
    return 2.0f * std::atan2(glm::length(glm::vec3(d.x, d.y, d.z)), std::abs(d.w));
}

// Records `seconds` of the circle at the frame length and finishes there.
GhostRun Record(double frame, double seconds) {
    GhostRecorder recorder;
    recorder.Begin(4, OnCircle(0));
    int frames = static_cast<int>(std::floor(seconds / frame));
    // Each time is a multiple of the frame, not a running sum, so rounding does not build up and
    // the finish falls on the very time of the last Advance.
    for (int i = 1; i <= frames; ++i) recorder.Advance(static_cast<float>(i * frame), OnCircle(i * frame));
    recorder.PassGate(static_cast<float>(frames * frame));
    return recorder.Finish(static_cast<float>(frames * frame), OnCircle(frames * frame));
}

TEST(GhostRecorder, PlaybackMatchesTheDrivenPoseWithinTheInterpolationErrorAtAnyFrameRate) {
    // Between two samples 0.1 s apart the straight line misses the arc by at most its sagitta,
    // and the samples themselves come from frames with the same error over a frame.
    auto sagitta = [](double seconds) { return kRadius * (1.0 - std::cos(kSpeed * seconds / kRadius / 2.0)); };
    // A frame of 0.25 s is longer than the sample interval, so two or three samples fall within
    // one frame and have to be worked out between its two ends.
    for (double frame : {1.0 / 60, 1.0 / 30, 1.0 / 16, 0.25}) {
        SCOPED_TRACE(frame);
        GhostRun run = Record(frame, 12.0);
        const double end = std::floor(12.0 / frame) * frame;
        // 12 s at 0.1 s a sample give 120 poses, plus the two ends: 122. The 1e-9 keeps a quotient
        // just under a whole number from losing a pose.
        EXPECT_EQ(run.poses.size(), static_cast<size_t>(std::floor(end / GhostRun::kSampleSeconds + 1e-9)) + 2)
            << "one pose a tenth of a second, the start and the finish";
        // Both errors can add up: about 0.0167 m from the samples and, at 0.25 s a frame, 0.104 m
        // from the frames.
        const double bound = sagitta(GhostRun::kSampleSeconds) + sagitta(frame) + 1e-4;
        double worst = 0;
        for (double t = 0; t <= end + 1e-9; t += frame) {
            GhostPose played = run.PoseAt(static_cast<float>(t)), driven = OnCircle(t);
            worst = std::max(worst, static_cast<double>(glm::distance(played.position, driven.position)));
            // A steady turn is one the short way round interpolates exactly.
            EXPECT_LT(AngleBetween(played.rotation, driven.rotation), 1e-4f) << "at " << t;
        }
        EXPECT_LE(worst, bound);
        EXPECT_EQ(run.PoseAt(static_cast<float>(end)), OnCircle(end)) << "the finish exactly";
        EXPECT_EQ(run.PoseAt(static_cast<float>(end) + 30.0f), OnCircle(end)) << "and it stays there";
        EXPECT_EQ(run.PoseAt(-1.0f), OnCircle(0)) << "the start before the start";
    }
}

TEST(GhostRecorder, AClockThatStandsAddsNothing) {
    GhostRecorder recorder;
    recorder.Begin(0, OnCircle(0));
    recorder.Advance(0.05f, OnCircle(0.05));
    for (int i = 0; i < 100; ++i) recorder.Advance(0.05f, OnCircle(0.05));  // frozen
    recorder.Advance(0.15f, OnCircle(0.15));
    EXPECT_EQ(recorder.run().poses.size(), 2u) << "the start and the pose at 0.1 s";
    GhostRun run = recorder.Finish(0.2f, OnCircle(0.2));
    // The start, the samples at 0.1 s and 0.2 s, and the finish pose, which is added even though a
    // sample falls on the same time.
    EXPECT_EQ(run.poses.size(), 4u);
    EXPECT_FLOAT_EQ(run.endSeconds, 0.2f);
}

TEST(GhostFile, ARunComesBackAsItWasAndTwoMinutesTakeAFewTensOfKilobytes) {
    GhostRun run = Record(1.0 / 60, 120.0);
    run.gateTimes = {10.5f, 61.25f, 48.0f, 119.75f};  // an extension sets the clock back
    std::string bytes = GhostFile::Encode(run);
    // Two minutes make about 1,202 poses, so these limits allow roughly 25 to 33 bytes for each.
    EXPECT_GT(bytes.size(), 30'000u);
    EXPECT_LT(bytes.size(), 40'000u);
    GhostRun back = GhostFile::Decode(bytes);
    EXPECT_EQ(back.trackId, 4);
    EXPECT_EQ(back.gateTimes, run.gateTimes);
    EXPECT_EQ(back.endSeconds, run.endSeconds);
    EXPECT_EQ(back.sampleSeconds, run.sampleSeconds);
    ASSERT_EQ(back.poses.size(), run.poses.size());
    for (size_t i = 0; i < run.poses.size(); ++i) {
        EXPECT_EQ(back.poses[i].position, run.poses[i].position);
        EXPECT_LT(AngleBetween(back.poses[i].rotation, run.poses[i].rotation), 1e-6f);
    }
}

TEST(GhostFile, BytesThatAreNoWholeGhostOfThisVersionAreRefusedSayingWhy) {
    const std::string good = GhostFile::Encode(Record(1.0 / 60, 3.0));
    auto patched = [&](size_t at, char c) {
        std::string b = good;
        b[at] = c;
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    // Each case must give its own reason: the first 20 bytes of a good ghost are "too short" while
    // foreign bytes are "not a ghost file", and a changed version byte is reported as a version,
    // not as damage.
    const Case cases[] = {
        {"empty", "", "not a ghost file"},
        {"no more than its start", good.substr(0, 20), "too short"},
        {"another kind of file", std::string(64, 'x'), "not a ghost file"},
        {"another version", patched(4, 2), "format version 2, not 1"},
        {"cut short", good.substr(0, good.size() - 9), "cut short or damaged"},
        {"one byte changed", patched(good.size() / 2, static_cast<char>(good[good.size() / 2] ^ 0x10)), "checksum"},
        {"a count that does not fit", patched(16, static_cast<char>(0xFF)), "cut short or damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            GhostFile::Decode(c.bytes);
            // Reached only when Decode accepts the bytes. An exception of another type is not
            // caught here and fails the test too.
            ADD_FAILURE() << "taken";
        } catch (const GhostFileError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.says));
        }
    }
}

TEST(GhostSplit, AheadIsNegativeBehindPositiveInTheCulturesDecimalSign) {
    struct Case {
        float seconds;
        const char* english;
        const char* russian;
    };
    // The sign comes from the value before rounding, so -0.004 keeps its minus as "-0.00", while
    // zero counts as behind. Differences too large for a race show as "--"; 999999 is still
    // written out.
    const Case cases[] = {
        {-1.25f, "-1.25", "-1,25"},  {0.4f, "+0.40", "+0,40"},    {0.0f, "+0.00", "+0,00"},
        {-0.004f, "-0.00", "-0,00"}, {75.5f, "+75.50", "+75,50"}, {-0.999f, "-1.00", "-1,00"},
        {-3e38f, "--", "--"},        {1e9f, "--", "--"},          {999999.0f, "+999999.00", "+999999,00"},
    };
    for (const Case& c : cases) {
        Culture::SetCurrent(Culture::EnglishUnitedStates());
        EXPECT_EQ(Game::GhostRace::SplitText(c.seconds), c.english);
        Culture::SetCurrent(Culture::Russian());
        EXPECT_EQ(Game::GhostRace::SplitText(c.seconds), c.russian);
    }
    Culture::SetCurrent(Culture::EnglishUnitedStates());
}

}  // namespace
}  // namespace cd::test
