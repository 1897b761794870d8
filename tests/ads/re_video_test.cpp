/*
 * Plays rewarded videos through a real ads controller and checks how a record counts them and
 * opens its content for six hours. Two clocks are involved: the engine's time carries a video to
 * its end, while the activation period follows a faked wall clock that the tests advance by hand.
 * The later tests cover what happens to a completion when its record is destroyed, copied or moved
 * during the video, and what is stored.
 */
#include "ads/re_video.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "ads/ads_controller.h"
#include "platform/core/engine.h"
#include "platform/core/json_reader.h"
#include "platform/core/json_writer.h"
#include "platform/core/log.h"
#include "platform/core/wall_clock.h"
#include "platform/services/ad_service.h"
#include "support/test_support.h"

namespace RewardedVideos {
namespace {

using namespace std::chrono_literals;

class ReVideoTest : public ::testing::Test {
protected:
    // The engine is built before the body runs, so objects and services can be used here; Options
    // is static because it is called before the fixture is complete.
    ReVideoTest() : engine(Options()) {
        cd::Log::SetConsoleEnabled(false);
        cd::AdServiceSettings s;
        s.startSeconds = 0;
        s.rewardedSeconds = 1;
        cd::AdService::Configure(s);
        // A fixed moment, so that the periods do not depend on when the test runs.
        cd::WallClock::SetFake(std::chrono::system_clock::time_point(std::chrono::hours(500000)));
        auto* ads = cd::GameObject::Create("Ads")->AddComponent<AdsController>();
        ads->Init();
        engine.Step();
    }
    ~ReVideoTest() override { cd::Log::SetConsoleEnabled(true); }
    static cd::EngineOptions Options() { return cd::test::FixtureOptions("ads"); }
    void Watch(ReVideo& r) {
        r.WatchVideo();
        // Outlasts the 1 s video, so its completion has run when Watch returns.
        engine.RunSeconds(1.5);
    }
    cd::Engine engine;
};

TEST_F(ReVideoTest, TargetsOneAndZeroOpenAtTheFirstVideoAndTwoAtTheSecond) {
    // The arguments are ids; the variables are named after the number of videos each id asks for.
    ReVideo one(1), zero(2), two(3);
    EXPECT_FALSE(one.IsContentActive()) << "a new record has no start time";
    Watch(one);
    Watch(zero);
    Watch(two);
    EXPECT_TRUE(one.IsContentActive());
    EXPECT_TRUE(zero.IsContentActive());
    EXPECT_FALSE(two.IsContentActive());
    Watch(two);
    EXPECT_TRUE(two.IsContentActive());
    EXPECT_EQ(two.CurrentVideosCount(), 2);
}

TEST_F(ReVideoTest, AVideoWhileActiveRestartsThePeriodAndExpiredComesBack) {
    ReVideo r(1);
    Watch(r);
    // The second video comes at 5 h and moves the end from 6 h to 11 h. At 10 h the content is
    // still open, at 12 h it is closed. The count goes on to 3 and does not start over with a new
    // period.
    cd::WallClock::Advance(5h);
    Watch(r);
    cd::WallClock::Advance(5h);
    EXPECT_TRUE(r.IsContentActive()) << "six hours from the latest video";
    cd::WallClock::Advance(2h);
    EXPECT_FALSE(r.IsContentActive());
    Watch(r);
    EXPECT_TRUE(r.IsContentActive());
    EXPECT_EQ(r.CurrentVideosCount(), 3);
}

TEST_F(ReVideoTest, AVideoClosedEarlyOrARecordGoneChangesNothing) {
    // Starts from the current settings, which keeps the 1 s video of the fixture.
    cd::AdServiceSettings s = cd::AdService::Settings();
    s.rewardedWatchedToEnd = false;
    cd::AdService::Configure(s);
    ReVideo r(1);
    Watch(r);
    EXPECT_EQ(r.CurrentVideosCount(), 0);
    s.rewardedWatchedToEnd = true;
    cd::AdService::Configure(s);
    {
        // The record dies at the end of this block with its video still playing.
        ReVideo gone(1);
        gone.WatchVideo();
    }
    EXPECT_NO_FATAL_FAILURE(engine.RunSeconds(1.5)) << "the late callback finds no record and does nothing";
}

TEST_F(ReVideoTest, ARecordCopiedOrMovedWhileItsVideoPlaysKeepsItsCompletion) {
    // Records in a list that grows while the video plays: they are moved (or copied) to new room.
    std::vector<ReVideo> list;
    list.emplace_back(1);
    list.front().WatchVideo();
    // Growing the list moves its elements, so the record that asked no longer exists at its old
    // address when the video ends.
    for (int i = 0; i < 20; ++i) list.emplace_back(3);
    // Copy construction, copy assignment and assignment from a temporary, all during the video.
    ReVideo copy = list.front();
    ReVideo assigned(3);
    assigned = copy;
    ReVideo moved(3);
    moved = ReVideo(list.front());
    engine.RunSeconds(1.5);
    for (ReVideo* r : {&list.front(), &copy, &assigned, &moved}) {
        // One completion reaches the record and the copies made meanwhile, and counts once in
        // each.
        EXPECT_EQ(r->CurrentVideosCount(), 1);
        EXPECT_TRUE(r->IsContentActive());
    }
    EXPECT_EQ(list.back().CurrentVideosCount(), 0) << "only the record that asked, and its copies";
}

TEST_F(ReVideoTest, StoresItsThreeFieldsInOrder) {
    ReVideo r(1);
    Watch(r);
    std::string text = cd::ToJson(r);
    // Compares the beginning only, since the stored start time follows. The order of the fields is
    // part of the stored form.
    EXPECT_EQ(text.rfind("{\"id\":1,\"currentVideosCount\":1,\"activationTimer\":{\"startTime\":", 0), 0u) << text;
    ReVideo back;
    cd::FromJson(text, back);
    EXPECT_TRUE(back.IsContentActive());
    // Writing the restored record gives the same text, so no field and no part of the start time
    // is lost on the way.
    EXPECT_EQ(cd::ToJson(back), text);
}

}  // namespace
}  // namespace RewardedVideos
