/*
 * Drives the simulated ad service through an engine clock and checks what an ad manager reports,
 * shows and records. A test usually configures the settings first, starts a manager, runs the
 * engine until the start is reported, and then asks for ads. Starting and video lengths follow
 * real time, so they go on while the time scale is 0. Settings and the request record belong to
 * the run, not to the manager, which is why they are read through static calls. The last tests
 * cover reading the settings from JSON text and files.
 */
#include "platform/services/ad_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "support/test_support.h"

namespace cd {
namespace {

using ::testing::ElementsAre;

// The engine is a member, so it exists before SetUp and until after TearDown: every test of this
// fixture begins a new run with default settings and an empty record.
class AdServiceTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // A started manager with a listener that remembers the outcome.
    std::shared_ptr<AdManager> Start() {
        // The callback writes into the fixture, so the fixture has to outlive the run that
        // delivers it; being a member, the engine ends together with it.
        return AdService::Start([this](bool ok, const std::string& error) { outcome = {ok, error}; });
    }

    Engine engine;
    // Empty means no report has come yet, which is different from a reported failure, where the
    // first value is false.
    std::optional<std::pair<bool, std::string>> outcome;
};

TEST_F(AdServiceTest, StartReportsAfterItsRealTimeEvenWhilePausedAndOnlyThenIsAnythingReady) {
    AdServiceSettings s;
    s.startSeconds = 2.0;
    AdService::Configure(s);
    // Game time stands still from here on, so a start counted in scaled time would never finish.
    Time::SetTimeScale(0);
    auto manager = Start();
    EXPECT_FALSE(outcome) << "never inside the call that asked";
    EXPECT_FALSE(manager->IsInterstitialReady());
    EXPECT_FALSE(manager->IsRewardedReady());
    // The two runs close in on the 2.0 seconds: nothing at 1.9, reported by 2.1.
    engine.RunSeconds(1.9);
    EXPECT_FALSE(outcome);
    engine.RunSeconds(0.2);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, std::make_pair(true, std::string()));
    EXPECT_EQ(manager->state(), AdManager::State::Running);
    EXPECT_TRUE(manager->IsInterstitialReady());
    EXPECT_TRUE(manager->IsRewardedReady());
}

TEST_F(AdServiceTest, AFailedStartReportsItsErrorAndNothingIsShownAfterwards) {
    AdServiceSettings s;
    s.startSucceeds = false;
    s.startError = "no fill";
    // Even a start of zero seconds is not reported inside Start, so one engine step is still
    // needed before the outcome is there.
    s.startSeconds = 0;
    AdService::Configure(s);
    auto manager = Start();
    engine.Step();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, std::make_pair(false, std::string("no fill")));
    manager->ShowBanner();
    EXPECT_FALSE(AdService::BannerShown());
    EXPECT_FALSE(manager->ShowInterstitial());
    EXPECT_FALSE(manager->ShowRewarded());
    // ShowBanner leaves a record even though the start failed, while the refused interstitial and
    // rewarded calls leave none.
    EXPECT_THAT(AdService::RequestKinds(), ElementsAre("init", "banner")) << "the banner was still asked for";
}

TEST_F(AdServiceTest, ABannerAskedForWhileStartingAppearsOnceStartedAtItsPosition) {
    auto manager = Start();
    // Both the position and the wish to show are given before the start has finished, so the
    // manager has to keep them until then.
    manager->SetBannerPosition(AdBannerPosition::TopRight);
    manager->ShowBanner();
    EXPECT_FALSE(AdService::BannerShown());
    // The extra 0.02 seconds carries the clock just past the end of the start.
    engine.RunSeconds(AdService::Settings().startSeconds + 0.02);
    EXPECT_TRUE(AdService::BannerShown());
    EXPECT_EQ(AdService::BannerPosition(), AdBannerPosition::TopRight);
    manager->HideBanner();
    EXPECT_FALSE(AdService::BannerShown());
}

// One way a rewarded video can end: the events expected in this order, and the text expected as
// the detail of its record.
struct VideoCase {
    const char* name;
    bool watchedToEnd;
    double endsAfter;  // real seconds
    std::vector<std::string> events;
    const char* outcome;
};

class AdServiceVideo : public AdServiceTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(AdServiceVideo, EndsAfterItsLengthOfRealTimeWithItsEventsAlsoWhilePaused) {
    AdServiceSettings s;
    s.startSeconds = 0;
    // The two lengths are far apart so that the end time tells which was used: 20 seconds when
    // watched to the end, 3 when closed early.
    s.rewardedSeconds = 20;
    s.rewardedClosedAfter = 3;
    s.rewardedWatchedToEnd = GetParam().watchedToEnd;
    AdService::Configure(s);
    auto manager = Start();
    engine.Step();
    std::vector<std::string> events;
    manager->RewardedCompleted.SubscribeUnowned([&] { events.push_back("completed"); });
    manager->RewardedClosed.SubscribeUnowned([&] { events.push_back("closed"); });
    Time::SetTimeScale(0);
    // Taken directly before the call with no engine step between, so it can be compared exactly
    // with the recorded time.
    double started = Time::realtimeSinceStartup();
    ASSERT_TRUE(manager->ShowRewarded());
    // Looks at both sides of the end: for the 20 second case nothing at 19.95 and everything by
    // 20.05, for the 3 second case 2.95 and 3.05.
    engine.RunSeconds(GetParam().endsAfter - 0.05);
    EXPECT_TRUE(events.empty());
    engine.RunSeconds(0.1);
    EXPECT_EQ(events, GetParam().events);
    // Entry 0 is the "init" from Start, so the video is entry 1; the size is asserted first
    // because the next line indexes it.
    ASSERT_EQ(AdService::Requests().size(), 2u);
    EXPECT_EQ(AdService::Requests()[1], (AdRequest{"rewarded", started, GetParam().outcome}));
    // The record keeps the choice made at the start, whatever the settings say later.
    s.rewardedWatchedToEnd = !s.rewardedWatchedToEnd;
    AdService::Configure(s);
    EXPECT_EQ(AdService::Requests()[1].detail, GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdServiceVideo,
                         ::testing::Values(VideoCase{"Watched", true, 20, {"completed", "closed"}, "completed"},
                                           VideoCase{"ClosedEarly", false, 3, {"closed"}, "closed"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdServiceTest, NotReadyMeansNothingShownAndNothingRecorded) {
    AdServiceSettings s;
    s.startSeconds = 0;
    s.interstitialReady = false;
    s.rewardedReady = false;
    AdService::Configure(s);
    auto manager = Start();
    engine.Step();
    EXPECT_FALSE(manager->IsInterstitialReady());
    EXPECT_FALSE(manager->ShowInterstitial());
    EXPECT_FALSE(manager->ShowRewarded());
    // A long run after the refusals, so that a request put off instead of refused would still turn
    // up in the record.
    engine.RunSeconds(60);
    EXPECT_THAT(AdService::RequestKinds(), ElementsAre("init"));
}

TEST_F(AdServiceTest, RecordsEveryRequestInOrderWithItsRealTime) {
    AdServiceSettings s;
    s.startSeconds = 1;
    AdService::Configure(s);
    auto manager = Start();
    engine.RunSeconds(1);
    manager->ShowBanner();
    engine.RunSeconds(2);
    manager->ShowInterstitial();
    // Accepted in the same frame as the interstitial, and its detail reads "completed" below
    // although no time has passed: the outcome is recorded when the video starts.
    manager->ShowRewarded();
    const auto& r = AdService::Requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_THAT(AdService::RequestKinds(), ElementsAre("init", "banner", "interstitial", "rewarded"));
    EXPECT_DOUBLE_EQ(r[0].time, 0.0);
    // Times add up from the runs above: the banner at 1, the interstitial at 1 + 2 = 3. The
    // tolerance allows for rounding in the summed frame steps.
    EXPECT_NEAR(r[1].time, 1.0, 1e-6);
    EXPECT_EQ(r[1].detail, "bottom_center");
    EXPECT_NEAR(r[2].time, 3.0, 1e-6);
    EXPECT_EQ(r[3].detail, "completed");
}

TEST_F(AdServiceTest, AVideoPlayingWhenItsManagerIsDroppedStillEnds) {
    AdServiceSettings s;
    s.startSeconds = 0;
    s.rewardedSeconds = 1;
    AdService::Configure(s);
    auto manager = Start();
    engine.Step();
    int completed = 0;
    manager->RewardedCompleted.SubscribeUnowned([&] { ++completed; });
    manager->ShowRewarded();
    // A weak pointer watches the manager without keeping it alive, so after the reset only the
    // service can be holding it. Once the video has ended that hold must go too, or the manager
    // would leak.
    std::weak_ptr<AdManager> weak = manager;
    manager.reset();
    EXPECT_FALSE(weak.expired()) << "the playing video holds it";
    engine.RunSeconds(1.1);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(AdServiceTest, ReturnAdsShowOnlyWhenOnAndSkipExactlyOneWhenAsked) {
    AdServiceSettings s;
    s.startSeconds = 0;
    AdService::Configure(s);
    auto manager = Start();
    engine.Step();
    int shown = 0;
    manager->ReturnAdShown.SubscribeUnowned([&] { ++shown; });
    // Of the four returns in this test only the third shows an ad: the first and last come while
    // return ads are off, and the second uses up the skip. Only the shown one is recorded.
    AdService::AppReturned();  // off by default
    manager->SetReturnAdsEnabled(true);
    manager->SkipNextReturnAd();
    AdService::AppReturned();  // skipped
    AdService::AppReturned();
    engine.Step();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(manager->skippingNextReturnAd());
    manager->SetReturnAdsEnabled(false);
    AdService::AppReturned();
    engine.Step();
    EXPECT_EQ(shown, 1);
    EXPECT_THAT(AdService::RequestKinds(), ElementsAre("init", "return_ad"));
}

// A plain TEST, since the fixture would already hold an Engine of its own while the two runs here
// are created one after the other.
TEST(AdServiceRun, ANewRunStartsWithTheDefaultsAndAnEmptyRecord) {
    Log::SetConsoleEnabled(false);
    {
        Engine first;
        AdServiceSettings s;
        s.rewardedReady = false;
        AdService::Configure(s);
        AdService::SetTaggedAudience(AdAudience::Children);
        // An empty callback is allowed; the 5 seconds below run past the moment at which it would
        // have been called.
        auto m = AdService::Start({});
        first.RunSeconds(5);
    }
    Engine second;
    EXPECT_EQ(AdService::Settings(), AdServiceSettings{});
    EXPECT_EQ(AdService::TaggedAudience(), AdAudience::NotSet);
    EXPECT_TRUE(AdService::Requests().empty());
    // The timer system belongs to the new engine now.
    bool started = false;
    auto m = AdService::Start([&](bool, const std::string&) { started = true; });
    second.RunSeconds(1);
    EXPECT_TRUE(started);
    Log::SetConsoleEnabled(true);
}

// --- settings ----------------------------------------------------------------------------------

TEST(AdServiceSettingsTest, ReadsEveryFieldAndKeepsDefaultsForAbsentOnes) {
    AdServiceSettings s = AdServiceSettings::FromJson(
        R"({"interstitialReady": false, "rewardedReady": false, "rewardedSeconds": 12.5,
            "rewardedWatchedToEnd": false, "rewardedClosedAfter": 0, "startSucceeds": false,
            "startError": "timeout", "startSeconds": 3})");
    EXPECT_FALSE(s.interstitialReady);
    EXPECT_FALSE(s.rewardedReady);
    EXPECT_DOUBLE_EQ(s.rewardedSeconds, 12.5);
    EXPECT_FALSE(s.rewardedWatchedToEnd);
    EXPECT_DOUBLE_EQ(s.rewardedClosedAfter, 0);
    EXPECT_FALSE(s.startSucceeds);
    EXPECT_EQ(s.startError, "timeout");
    EXPECT_DOUBLE_EQ(s.startSeconds, 3);
    // A round trip: a value that either direction dropped would come back as its default and break
    // the equality.
    EXPECT_EQ(AdServiceSettings::FromJson(s.ToJson()), s);
    EXPECT_EQ(AdServiceSettings::FromJson("{}"), AdServiceSettings{});
}

TEST(AdServiceSettingsTest, RejectsWhatItCannotTrustNamingTheProblem) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The cases go from broken text, through the wrong top-level shape and a misspelled key, to
    // wrong types and a negative time. Types are not converted: 1 is no bool and "30" is no
    // number. Zero is still a valid time, as the test above shows.
    for (const Case& c : {Case{"{", "not valid JSON"}, Case{"[1]", "not a JSON object"},
                          Case{R"({"rewardedReadyy": true})", "unknown key \"rewardedReadyy\""},
                          Case{R"({"rewardedReady": 1})", "\"rewardedReady\" must be true or false"},
                          Case{R"({"rewardedSeconds": "30"})", "\"rewardedSeconds\" must be a number"},
                          Case{R"({"startSeconds": -1})", "\"startSeconds\" must be zero or more"},
                          Case{R"({"startError": null})", "\"startError\" must be a text"}}) {
        try {
            AdServiceSettings::FromJson(c.json);
            // Reached only when nothing was thrown; an exception of another type would leave the
            // try block and fail the test as well.
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message)) << c.json;
        }
    }
}

TEST(AdServiceSettingsTest, FromFileReadsAFileAndNamesItWhenItFails) {
    test::TempDir dir;
    test::WriteFile(dir / "ads.json", R"({"rewardedSeconds": 2})");
    EXPECT_DOUBLE_EQ(AdServiceSettings::FromFile(dir / "ads.json").rewardedSeconds, 2);
    // The content is valid JSON with an unknown key, so the error comes from checking the settings
    // and must still carry the file name.
    test::WriteFile(dir / "bad.json", R"({"x": 1})");
    EXPECT_THAT([&] { AdServiceSettings::FromFile(dir / "bad.json"); },
                ::testing::ThrowsMessage<std::invalid_argument>(::testing::HasSubstr("bad.json")));
    EXPECT_THROW(AdServiceSettings::FromFile(dir / "missing.json"), std::invalid_argument);
}

}  // namespace
}  // namespace cd
