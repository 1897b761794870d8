/*
 * Drives the ads controller against a configurable ad service and checks the requests that reach
 * it, the callbacks that come back and the log. A test changes settings, hands them over with
 * Configure, calls the controller and advances the engine, since starts and videos take engine
 * time to finish. The rewarded video tests centre on one rule: the controller holds a single
 * success callback, which a later accepted request replaces.
 */
#include "ads/ads_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "ads_fixture.h"
#include "platform/core/time.h"
#include "platform/io/preferences.h"

namespace ads::test {
namespace {

using ::testing::ElementsAre;

// One row of the table: the stored preference and what the service must have been told. An absent
// value counts as yes, while a stored value other than 1 counts as no.
struct ConsentCase {
    const char* name;
    std::optional<int> stored;  // "AgeConsent"; none: absent
    cd::AdAudience audience;
    cd::AdConsent consent;
};

class AgeConsent : public AdsTest, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(AgeConsent, DecidesTheAudienceAndConsentBeforeTheServiceStarts) {
    // Written before Init, because the checks follow Init without a frame in between.
    if (GetParam().stored) cd::Preferences::SetInt("AgeConsent", *GetParam().stored);
    auto* ads = cd::GameObject::Create("Ads")->AddComponent<AdsController>();
    ads->Init();
    EXPECT_EQ(cd::AdService::TaggedAudience(), GetParam().audience);
    EXPECT_EQ(cd::AdService::UserConsent(), GetParam().consent);
}

INSTANTIATE_TEST_SUITE_P(Cases, AgeConsent,
                         ::testing::Values(ConsentCase{"Absent", std::nullopt, cd::AdAudience::NotChildren,
                                                       cd::AdConsent::Accepted},
                                           ConsentCase{"Yes", 1, cd::AdAudience::NotChildren, cd::AdConsent::Accepted},
                                           ConsentCase{"No", 0, cd::AdAudience::Children, cd::AdConsent::Denied},
                                           // Only a stored 1 is yes.
                                           ConsentCase{"Two", 2, cd::AdAudience::Children, cd::AdConsent::Denied}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, InitShowsTheBannerAtTheBottomCentreOnceStartedAndTurnsReturnAdsOn) {
    // Replaces the fixture's immediate start, so that there is a time between Init and the started
    // service: 0.9 s falls before the start, 1.1 s after it.
    settings.startSeconds = 1;
    Configure();
    auto* ads = cd::GameObject::Create("Ads")->AddComponent<AdsController>();
    ads->Init();
    ASSERT_TRUE(ads->manager);
    EXPECT_TRUE(ads->manager->returnAdsEnabled());
    engine.RunSeconds(0.9);
    EXPECT_THAT(cd::AdService::RequestKinds(), ElementsAre("init")) << "no banner before the service has started";
    engine.RunSeconds(0.2);
    EXPECT_THAT(cd::AdService::RequestKinds(), ElementsAre("init", "banner"));
    // Index 1 is the banner, as "init" was the first request.
    EXPECT_EQ(cd::AdService::Requests()[1].detail, "bottom_center");
    EXPECT_TRUE(cd::AdService::BannerShown());
    ads->HideBanner();
    EXPECT_FALSE(cd::AdService::BannerShown());
}

TEST_F(AdsTest, AFailedStartStillAsksForTheBanner) {
    settings.startSucceeds = false;
    settings.startError = "offline";
    Configure();
    // The capture has to exist before the controller starts, since the error is logged during the
    // start.
    cd::LogCapture log;
    StartedController();
    EXPECT_THAT(cd::AdService::RequestKinds(), ElementsAre("init", "banner"));
    EXPECT_FALSE(cd::AdService::BannerShown()) << "the service, not the controller, decides that none appears";
    EXPECT_TRUE(log.Contains("offline"));
}

TEST_F(AdsTest, RequestsBeforeInitAreIgnoredWithoutALogLine) {
    auto* ads = cd::GameObject::Create("Ads")->AddComponent<AdsController>();
    cd::LogCapture log;
    bool called = false;
    ads->ShowBanner();
    ads->HideBanner();
    ads->DisableReturnAds();
    ads->SkipNextReturnAd();
    ads->ShowInterstitial();
    ads->ShowRewarded([&] { called = true; });
    // A long run after the calls, so that a request merely queued until later would show up too.
    engine.RunSeconds(60);
    EXPECT_TRUE(cd::AdService::Requests().empty());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(called);
}

TEST_F(AdsTest, AnInterstitialThatIsNotReadyIsLoggedAndNotShown) {
    settings.interstitialReady = false;
    Configure();
    auto* ads = StartedController();
    cd::LogCapture log;
    ads->ShowInterstitial();
    EXPECT_TRUE(log.Contains(cd::LogLevel::Error, "Interstitial Ad are not ready. Please try again later."));
    EXPECT_EQ(Count("interstitial"), 0);
    settings.interstitialReady = true;
    // The same controller gets its interstitial once the service has one, so the refusal left
    // nothing blocked.
    Configure();
    ads->ShowInterstitial();
    EXPECT_EQ(Count("interstitial"), 1);
}

TEST_F(AdsTest, AWatchedVideoCallsItsSuccessOnceWhenItEndsAlsoWhilePaused) {
    settings.rewardedSeconds = 15;
    Configure();
    auto* ads = StartedController();
    int calls = 0;
    // A time scale of 0 is how the game pauses. The video must still end on real time: nothing at
    // 14.9 s, the call by 15.1 s, and no second call in the minute after.
    cd::Time::SetTimeScale(0);
    ads->ShowRewarded([&] { ++calls; });
    engine.RunSeconds(14.9);
    EXPECT_EQ(calls, 0);
    engine.RunSeconds(0.2);
    EXPECT_EQ(calls, 1);
    engine.RunSeconds(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(AdsTest, AVideoClosedEarlyCallsNothing) {
    settings.rewardedWatchedToEnd = false;
    settings.rewardedClosedAfter = 2;
    Configure();
    auto* ads = StartedController();
    bool called = false;
    ads->ShowRewarded([&] { called = true; });
    // Runs far past the 2 s at which the video closes, so a late success call would be caught.
    engine.RunSeconds(60);
    EXPECT_FALSE(called);
    EXPECT_EQ(cd::AdService::Requests().back().detail, "closed") << "the video did play";
}

TEST_F(AdsTest, NoVideoReadyLogsAndKeepsTheEarlierCallback) {
    settings.rewardedSeconds = 10;
    Configure();
    auto* ads = StartedController();
    std::vector<std::string> calls;
    ads->ShowRewarded([&] { calls.push_back("first"); });
    // The first video is already playing, so this affects just the next request.
    settings.rewardedReady = false;
    Configure();
    cd::LogCapture log;
    ads->ShowRewarded([&] { calls.push_back("refused"); });
    EXPECT_TRUE(log.Contains(cd::LogLevel::Error, "Rewarded Video Ad are not ready. Please try again later."));
    EXPECT_EQ(Count("rewarded"), 1);
    engine.RunSeconds(10.1);
    // The refused request must not touch the stored callback. Had it been stored before the
    // readiness check, the first video's end at 10 s would have called "refused".
    EXPECT_THAT(calls, ElementsAre("first"));
}

// The second request replaces the stored callback while the first video is still playing. The
// first video ends at 10 s and finds "second"; the other, begun at 5 s, ends at 15 s and finds it
// again. "first" is never called.
TEST_F(AdsTest, TwoVideosInFlightBothCallTheLaterCallback) {
    settings.rewardedSeconds = 10;
    Configure();
    auto* ads = StartedController();
    std::vector<std::string> calls;
    ads->ShowRewarded([&] { calls.push_back("first"); });
    engine.RunSeconds(5);
    ads->ShowRewarded([&] { calls.push_back("second"); });
    engine.RunSeconds(5.1);
    EXPECT_THAT(calls, ElementsAre("second"));
    engine.RunSeconds(5);
    EXPECT_THAT(calls, ElementsAre("second", "second"));
}

// The running callback replaces itself in the controller's single slot. The controller must
// therefore keep the running one alive until it returns, and must not clear the slot afterwards,
// or the second video would end without its call.
TEST_F(AdsTest, ASuccessThatAsksForTheNextVideoRunsToItsEndAndTheNextOneCounts) {
    settings.rewardedSeconds = 5;
    Configure();
    auto* ads = StartedController();
    std::vector<std::string> calls;
    const std::string name(40, 'a');  // a capture too large to sit inside the callback object
    // name is captured by value, so it lives inside the callback; reading it after the inner
    // request would touch freed memory if the replacement had destroyed the running callback.
    ads->ShowRewarded([&, name] {
        ads->ShowRewarded([&] { calls.push_back("second"); });
        calls.push_back(name);  // its own capture, after the controller took the next callback
    });
    engine.RunSeconds(5.1);
    EXPECT_THAT(calls, ElementsAre(name));
    // The second video began when the first ended, at about 5 s, so it is over by 10.1 s.
    engine.RunSeconds(5);
    EXPECT_THAT(calls, ElementsAre(name, "second"));
}

TEST_F(AdsTest, AVideoEndingAfterTheControllerIsGoneCallsNothing) {
    settings.rewardedSeconds = 5;
    Configure();
    auto* ads = StartedController();
    bool called = false;
    ads->ShowRewarded([&] { called = true; });
    // The video outlives the controller here, so its ending has to find out that the controller is
    // gone before it looks for a callback.
    cd::Destroy(ads->gameObject());
    engine.RunSeconds(6);
    EXPECT_FALSE(AdsController::Instance);
    EXPECT_FALSE(called);
}

TEST_F(AdsTest, ReturnAdsCanBeSkippedOnceOrTurnedOff) {
    auto* ads = StartedController();
    // A skip is used up by one return: the first return shows nothing, the second shows an ad.
    // Disabling then keeps the count at 1.
    ads->SkipNextReturnAd();
    cd::AdService::AppReturned();
    EXPECT_EQ(Count("return_ad"), 0);
    cd::AdService::AppReturned();
    EXPECT_EQ(Count("return_ad"), 1);
    ads->DisableReturnAds();
    cd::AdService::AppReturned();
    EXPECT_EQ(Count("return_ad"), 1);
}

TEST_F(AdsTest, TheControllerSurvivesASceneChange) {
    cd::SceneManager::RegisterScene("Next", [](cd::Scene&) {});
    StartedController();
    ASSERT_TRUE(cd::SceneManager::LoadScene("Next"));
    // A frame passes after the request, so the check sees the state after the scene change.
    engine.Step();
    EXPECT_TRUE(AdsController::Instance);
}

}  // namespace
}  // namespace ads::test
