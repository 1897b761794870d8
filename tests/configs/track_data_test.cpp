/*
 * Checks that a track's results are kept in the preferences store under keys built from the
 * track's id, and that completing one track decides whether the next is available. The tracks are
 * loaded once the engine has been set up with the progress fixture, and later reads go to the
 * store instead of a copy taken at loading.
 */
#include "configs/track_data.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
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
    EXPECT_EQ(t0->Available(), 1);
    EXPECT_EQ(t1->Available(), 0);

    t0->SetBestTime(42.5f);
    t0->SetComplete(1);
    EXPECT_EQ(cd::Preferences::GetFloat("track_0_best_time"), 42.5f);
    EXPECT_EQ(cd::Preferences::GetInt("track_0_complete"), 1);
    EXPECT_EQ(t0->BestTime(), 42.5f);
    EXPECT_EQ(t1->Available(), 1);
    // Track 2 looks at track 1 alone, so completing track 0 does not open it.
    EXPECT_EQ(t2->Available(), 0);
    // Only the value 1 opens the next track to the career list; other values pass through.
    cd::Preferences::SetInt("track_1_complete", 2);
    EXPECT_EQ(t2->Available(), 2);
}

TEST(TrackData, SettingAResultDoesNotFlushTheStore) {
    // Declared before the engine so that the folder is removed after the engine is gone.
    cd::test::TempDir dir;
    cd::Engine engine(Progress());
    auto file = dir / "prefs.json";
    cd::Preferences::Use(std::make_shared<cd::PreferencesStore>(file));
    ConfigLoader::Load<TrackData>(1)->SetComplete(1);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(cd::Preferences::SaveAndWait());
    // A second store opened on the same file shows that the value reached the disk.
    EXPECT_EQ(cd::PreferencesStore(file).GetInt("track_1_complete"), 1);
}

}  // namespace
