/*
 * Checks how a track keeps its results and how the career list is formed. Results go to the
 * preferences store under keys built from the track's id, and a later track's availability is read
 * from the completion of the one before it. The tests of the career write their own track files to
 * a temporary folder, start an engine on it and capture the log, since a broken track is reported
 * there while the rest still loads.
 */
#include "configs/track_data.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "configs/city_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/io/preferences.h"
#include "support/test_support.h"
#include "utils/configs/config_loader.h"

namespace {

using Configs::TrackData;
using Utils::Configs::ConfigLoader;

cd::EngineOptions Progress() { return cd::test::FixtureOptions("progress"); }

TEST(TrackData, ResultsLiveInThePreferencesStoreAndOpenTheNextTrack) {
    cd::Engine engine(Progress());
    auto t0 = ConfigLoader::Load<TrackData>(0);
    auto t1 = ConfigLoader::Load<TrackData>(1);
    auto t2 = ConfigLoader::Load<TrackData>(2);
    ASSERT_TRUE(t0 && t1 && t2);
    EXPECT_EQ(t0->BestTime(), 0.f);
    EXPECT_EQ(t0->Complete(), 0);
    // Track 0 has no track before it and is open from the start; track 1 waits for track 0's
    // result.
    EXPECT_EQ(t0->Available(), 1);
    EXPECT_EQ(t1->Available(), 0);

    t0->SetBestTime(42.5f);
    t0->SetComplete(1);
    // The keys are spelled out so that a change in how they are built fails here; results already
    // stored are found by them.
    EXPECT_EQ(cd::Preferences::GetFloat("track_0_best_time"), 42.5f);
    EXPECT_EQ(cd::Preferences::GetInt("track_0_complete"), 1);
    EXPECT_EQ(t0->BestTime(), 42.5f);
    EXPECT_EQ(t1->Available(), 1);
    EXPECT_EQ(t2->Available(), 0);
    // Only the value 1 opens the next track to the career list; other values pass through.
    cd::Preferences::SetInt("track_1_complete", 2);
    EXPECT_EQ(t2->Available(), 2);
}

TEST(TrackData, SettingAResultDoesNotFlushTheStore) {
    cd::test::TempDir dir;
    cd::Engine engine(Progress());
    auto file = dir / "prefs.json";
    cd::Preferences::Use(std::make_shared<cd::PreferencesStore>(file));
    ConfigLoader::Load<TrackData>(1)->SetComplete(1);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(cd::Preferences::SaveAndWait());
    // A second store opened on the same file shows what reached the disk, not what the first holds
    // in memory.
    EXPECT_EQ(cd::PreferencesStore(file).GetInt("track_1_complete"), 1);
}

}  // namespace

namespace {

struct BrokenTrack {
    const char* fields;  // the fields of track 1 after its id
    const char* reason;  // what the log names
};

// Tracks 0 and 2 are sound; track 1 breaks one rule. It is named once and is not there: no Load
// finds it, no list holds it, the career ends before it, and every other asset still loads.
TEST(TrackData, ABrokenTrackIsNamedOnceAndLeftOutAndTheCareerEndsBeforeIt) {
    // 1073741824 is 2^30, which fits a 32-bit int, so its refusal is a limit on money and not an
    // overflow. A time of 10 is positive but below the minimum of 15. The last two rows have the
    // wrong JSON type.
    const BrokenTrack cases[] = {
        {R"("RequiredTime": 60, "Reward": -500)", "Reward: -500 is not an amount of money"},
        {R"("RequiredTime": 60, "Reward": 1073741824)", "Reward: 1073741824 is not an amount of money"},
        {R"("RequiredTime": 0, "Reward": 100)", "RequiredTime: 0 is not a number of seconds from 15"},
        {R"("RequiredTime": -10, "Reward": 100)", "RequiredTime: -10 is not a number of seconds"},
        {R"("RequiredTime": 10, "Reward": 100)", "RequiredTime: 10 is not a number of seconds"},
        {R"("RequiredTime": 1e30, "Reward": 100)", "RequiredTime: 1e+30 is not a number of seconds"},
        {R"("RequiredTime": 60, "Reward": "lots")", "Reward: expected an integer"},
        {R"("RequiredTime": "long", "Reward": 100)", "RequiredTime: expected a number"},
    };
    for (const BrokenTrack& c : cases) {
        SCOPED_TRACE(c.fields);
        cd::test::TempDir dir;
        cd::test::WriteFile(dir / "configs/city.json", R"({"kind":"CityData","id":0,"sceneName":"City_0"})");
        for (int id : {0, 2})
            cd::test::WriteFile(dir / fmt::format("configs/tracks/track_{}.json", id),
                                fmt::format(R"({{"kind":"TrackData","id":{},"RequiredTime":45,"Reward":300}})", id));
        cd::test::WriteFile(dir / "configs/tracks/track_1.json",
                            std::string(R"({"kind":"TrackData","id":1,)") + c.fields + "}");
        cd::EngineOptions o;
        o.resources = dir.path();
        cd::Engine engine(o);
        // Capturing has to start before the first Load. Load, AllById() and Career() all run with
        // the broken track in the folder, yet its report must be counted once.
        cd::LogCapture log;

        EXPECT_EQ(ConfigLoader::Load<TrackData>(1), nullptr);
        ASSERT_NE(ConfigLoader::Load<TrackData>(2), nullptr);
        ASSERT_NE(ConfigLoader::Load<Configs::CityData>(0), nullptr) << "other assets load";
        std::vector<int> all, career;
        for (auto& t : TrackData::AllById()) all.push_back(t->Id());
        for (auto& t : TrackData::Career()) career.push_back(t->Id());
        // The repeated call makes the count of 1 below prove that the end of the career is not
        // logged again on each call.
        TrackData::Career();
        EXPECT_EQ(all, (std::vector<int>{0, 2}));
        EXPECT_EQ(career, (std::vector<int>{0})) << "the career ends at the gap";
        EXPECT_EQ(log.Count("configs/tracks/track_1 is broken and left out of the game"), 1);
        EXPECT_TRUE(log.Contains(cd::LogLevel::Error, c.reason));
        EXPECT_EQ(log.Count("The career ends after 1 track(s): there is no track 1"), 1);
    }
}

// The files are written in the order 2, 0, 1 and lie outside configs/tracks, so the order must
// come from the ids and the tracks must be found without that folder. The shortest allowed time,
// 15, and a reward of 0 are both accepted, as the empty log shows.
TEST(TrackData, TheCareerIsEveryTrackWhenTheIdsRunWithoutAGap) {
    cd::test::TempDir dir;
    for (int id : {2, 0, 1})
        cd::test::WriteFile(dir / fmt::format("configs/t{}.json", id),
                            fmt::format(R"({{"kind":"TrackData","id":{},"RequiredTime":15,"Reward":0}})", id));
    cd::EngineOptions o;
    o.resources = dir.path();
    cd::Engine engine(o);
    cd::LogCapture log;
    std::vector<int> career;
    for (auto& t : TrackData::Career()) career.push_back(t->Id());
    EXPECT_EQ(career, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
