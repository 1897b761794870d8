/*
 * Runs the game's start-up and scene changes on a real engine object and checks which scenes end
 * up loaded, when the loading window shows and when the age question and advertising come in. Most
 * tests call Boot first, which loads the start-up scene and lets it go on to the menu and garage;
 * the objects published there, such as the scene loader and session data, survive later loads and
 * are shared by the calls that follow. Loads take effect over frames, so a test requests one, runs
 * a few frames and then looks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/device/device.h"
#include "platform/io/preferences.h"
#include "platform/services/ad_service.h"
#include "localization/localizator.h"

#include <algorithm>
#include "scene_flow/level_loaders.h"
#include "scene_flow/scene_loader.h"
#include "scene_flow/session_data.h"
#include "ads/ads_controller.h"
#include "ui/windows/loading.h"

namespace Game {
namespace {

using ::testing::ElementsAre;

// The game's own start-up scene, menu and garage, from the built-in resources.
class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        cd::Log::SetConsoleEnabled(false);
        engine = std::make_unique<cd::Engine>();
        cd::Device::SetSystemLanguage(cd::SystemLanguage::English);
        // A stand-in city: any scene name from configuration loads like this one.
        cd::SceneManager::RegisterScene("TestCity", [](cd::Scene&) { cd::GameObject::Create("Street"); });
    }
    void TearDown() override {
        // The engine goes while the console is still silent, so whatever its shutdown logs stays
        // out of the test output.
        engine.reset();
        cd::Log::SetConsoleEnabled(true);
    }

    void Boot() {
        cd::SceneManager::LoadScene("0_Startup");
        // Twelve frames are enough for the menu and then the garage to come in after the start-up
        // scene.
        engine->RunFrames(12);
    }
    // Before Boot there is no loader, and this answers false. AgePanel has no such check and needs
    // Boot to have run.
    bool LoadingShown() { return SceneLoader::_instance && SceneLoader::_instance->loadingWindow->IsShown(); }
    cd::GameObject* AgePanel() { return SceneLoader::_instance->ageConsentPanel.get(); }

    std::unique_ptr<cd::Engine> engine;
};

TEST_F(SceneFlowTest, BootLoadsTheMenuWithTheGarageAndShowsTheAgePanelOnAFreshInstall) {
    Boot();
    EXPECT_THAT(engine->loadHistory(), ElementsAre("0_Startup", "1_Menu", "Garage"));
    // The garage was loaded last but is added beside the menu, which stays the active scene.
    EXPECT_EQ(cd::SceneManager::GetActiveScene()->name(), "1_Menu");
    ASSERT_TRUE(SceneLoader::_instance);
    EXPECT_TRUE(AgePanel()->activeSelf()) << "the question is asked over the menu";
    EXPECT_FALSE(LoadingShown()) << "the menu load hides the loading window";
    EXPECT_TRUE(SessionData::Instance) << "the boot object survived the menu load";
    EXPECT_EQ(cd::Device::GetSleepTimeout(), cd::SleepTimeout::NeverSleep);
    EXPECT_EQ(cd::Device::TargetFrameRate(), 60);
}

TEST_F(SceneFlowTest, EveryMenuLoadAsksAgainUntilAnswered) {
    Boot();
    // Hiding the panel by hand closes it without an answer: AgeConsentAsked is still unset, so the
    // next menu load asks again.
    AgePanel()->SetActive(false);
    SceneLoader::LoadMenu();
    engine->RunFrames(8);
    EXPECT_TRUE(AgePanel()->activeSelf());
    cd::Preferences::SetBool("AgeConsentAsked", true);
    AgePanel()->SetActive(false);
    SceneLoader::LoadMenu();
    engine->RunFrames(8);
    EXPECT_FALSE(AgePanel()->activeSelf());
}

TEST_F(SceneFlowTest, LoadLeavesOnlinePlayShowsTheWindowAndHidesItWhenTheCityIsIn) {
    Boot();
    SessionData::Instance->Multiplayer = true;
    SceneLoader::Load("TestCity");
    // No frame has run since Load, so leaving online play and showing the window both happen
    // inside the call.
    EXPECT_FALSE(SessionData::Instance->Multiplayer);
    EXPECT_TRUE(LoadingShown());
    engine->RunFrames(8);
    EXPECT_EQ(cd::SceneManager::GetActiveScene()->name(), "TestCity");
    EXPECT_FALSE(LoadingShown());
    // Back to the menu: no window is shown for it, and one left visible is hidden when it lands.
    SceneLoader::ShowLoadingWindow();
    SceneLoader::LoadMenu();
    engine->Step();
    // One step is too short for the menu to land, so the window is still up; the landing is what
    // hides it.
    EXPECT_TRUE(LoadingShown());
    engine->RunFrames(8);
    EXPECT_EQ(cd::SceneManager::GetActiveScene()->name(), "1_Menu");
    EXPECT_FALSE(LoadingShown());
}

TEST_F(SceneFlowTest, ReloadSceneLoadsTheActiveSceneAgain) {
    Boot();
    SceneLoader::Load("TestCity");
    engine->RunFrames(8);
    // A Ref turns empty when its object is destroyed, which proves that the old street went.
    // Finding one by name afterwards shows that a new one was made.
    cd::Ref<cd::GameObject> street(cd::SceneManager::GetActiveScene()->Find("Street"));
    SceneLoader::ReloadScene();
    engine->RunFrames(8);
    EXPECT_FALSE(street);
    EXPECT_NE(cd::SceneManager::GetActiveScene()->Find("Street"), nullptr);
    EXPECT_EQ(engine->loadHistory().back(), "TestCity");
}

TEST_F(SceneFlowTest, AnUnknownSceneKeepsTheCurrentOneAndDoesNotLeaveTheWindowUp) {
    Boot();
    cd::LogCapture log;
    SceneLoader::Load("NoSuchCity");
    engine->RunFrames(3);
    // The failed load leaves the menu active, and the window that Load put up must be taken down
    // although no scene arrives.
    EXPECT_EQ(cd::SceneManager::GetActiveScene()->name(), "1_Menu");
    EXPECT_FALSE(LoadingShown());
    EXPECT_TRUE(log.Contains(cd::LogLevel::Error, "NoSuchCity"));
}

TEST_F(SceneFlowTest, LoadingWindowCallsDoNothingBeforeStartUp) {
    // Boot is left out on purpose, so there is no loader instance behind these static calls.
    EXPECT_NO_THROW(SceneLoader::ShowLoadingWindow());
    EXPECT_NO_THROW(SceneLoader::HideLoadingWindow());
}

TEST_F(SceneFlowTest, SimpleLoaderActivatesOnlyPastEightyPercent) {
    for (float hold : {0.8f, 0.8001f}) {
        // The old engine is destroyed before the new one is built; assigning alone would have both
        // alive for a moment.
        engine.reset();
        engine = std::make_unique<cd::Engine>();
        cd::SceneManager::RegisterScene("Next", [](cd::Scene&) { cd::GameObject::Create("Arrived"); });
        // The load reports 0.5 and then stays at the held value. At exactly 0.8 the scene must not
        // be activated; at 0.8001 it must, so the comparison is strict.
        cd::SceneManager::SetAsyncProgressSteps({0.5f, hold});
        cd::GameObject::Create("Loader")->AddComponent<SimpleLoader>()->nextScene = "Next";
        engine->RunFrames(20);
        bool arrived = cd::SceneManager::GetSceneByName("Next") != nullptr;
        EXPECT_EQ(arrived, hold > 0.8f) << "held at " << hold;
    }
}

TEST_F(SceneFlowTest, LoadLevelLoadsItsSceneThenTheAdditiveOnes) {
    cd::SceneManager::RegisterScene("Extra", [](cd::Scene&) {});
    auto* loader = cd::GameObject::Create("Loader")->AddComponent<LoadLevel>();
    loader->nextScene = "TestCity";
    loader->additiveScenes = {"Extra", "Garage"};
    engine->RunFrames(2);
    // There was no Boot, so the history starts with the loader's own scene. The others follow in
    // list order without becoming active.
    EXPECT_THAT(engine->loadHistory(), ElementsAre("TestCity", "Extra", "Garage"));
    EXPECT_EQ(cd::SceneManager::GetActiveScene()->name(), "TestCity");
}

}  // namespace
}  // namespace Game

namespace Game {
namespace {

// Start-up as a player meets it, with the advertising stand-in ready at once.
struct StartUpCase {
    // The language the device reports, followed by the one the game settles on.
    cd::SystemLanguage system;
    cd::SystemLanguage chosen;
    // Whether the age panel is up after Boot, and whether advertising has already started by then.
    // Start-up does one or the other in each case below.
    bool panelShown;
    bool adsAtBoot;
};

class StartUpTest : public SceneFlowTest, public ::testing::WithParamInterface<StartUpCase> {};

// Looks for the "init" request in the service's record, which tells whether the game has started
// it.
bool AdsStarted() {
    auto kinds = cd::AdService::RequestKinds();
    return std::find(kinds.begin(), kinds.end(), "init") != kinds.end();
}

TEST_P(StartUpTest, PicksTheLanguageAndSettlesTheAgeQuestion) {
    const StartUpCase& c = GetParam();
    cd::AdServiceSettings ads;
    // The service becomes ready without delay, so the checks need not wait for it.
    ads.startSeconds = 0;
    cd::AdService::Configure(ads);
    cd::Device::SetSystemLanguage(c.system);
    Boot();
    EXPECT_EQ(Localization::Localizator::CurrentLanguage(), c.chosen);
    EXPECT_EQ(AgePanel()->activeSelf(), c.panelShown);
    EXPECT_EQ(AdsStarted(), c.adsAtBoot);
    if (c.panelShown) {
        ASSERT_TRUE(SceneLoader::_instance->ageNoButton->Click());
        engine->Step();
        EXPECT_FALSE(AgePanel()->activeSelf());
        // The default of -1 tells a key that was not written from a stored 0, which is what the
        // answer No leaves in AgeConsent.
        EXPECT_EQ(cd::Preferences::GetInt("AgeConsentAsked", -1), 1);
        EXPECT_EQ(cd::Preferences::GetInt("AgeConsent", -1), 0);
        EXPECT_TRUE(AdsStarted()) << "answering starts the advertising service";
    } else {
        // Where the panel is not shown, start-up has stored consent by itself.
        EXPECT_EQ(cd::Preferences::GetInt("AgeConsent", -1), 1);
    }
}

// German has no case of its own in the game's choice and ends up as English, with the panel.
// Russian skips the question and starts advertising during Boot.
INSTANTIATE_TEST_SUITE_P(
    Languages, StartUpTest,
    ::testing::Values(StartUpCase{cd::SystemLanguage::English, cd::SystemLanguage::English, true, false},
                      StartUpCase{cd::SystemLanguage::Russian, cd::SystemLanguage::Russian, false, true},
                      StartUpCase{cd::SystemLanguage::German, cd::SystemLanguage::English, true, false}));

TEST_F(SceneFlowTest, AnAnsweredQuestionStartsAdvertisingAtEveryLaterBoot) {
    cd::Preferences::SetBool("AgeConsentAsked", true);
    // Consent is stored as refused, yet advertising starts: what matters for starting it is that
    // the question was answered, not how.
    cd::Preferences::SetBool("AgeConsent", false);
    Boot();
    EXPECT_FALSE(AgePanel()->activeSelf());
    auto kinds = cd::AdService::RequestKinds();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "init"), kinds.end());
}

TEST_F(SceneFlowTest, ASecondBootObjectDestroysItselfAndChangesNothing) {
    Boot();
    SceneLoader* first = SceneLoader::_instance.get();
    SessionData* session = SessionData::Instance.get();
    AdsController* ads = AdsController::Instance.get();
    // Loading the start-up scene additively brings in a second boot object while the first one is
    // alive.
    cd::SceneManager::LoadScene("0_Startup", cd::LoadSceneMode::Additive);
    engine->RunFrames(3);
    EXPECT_EQ(SceneLoader::_instance.get(), first);
    // The loader comes first on the boot object, so the copy goes before its neighbours publish.
    EXPECT_EQ(SessionData::Instance.get(), session);
    EXPECT_EQ(AdsController::Instance.get(), ads);
    // Equal pointers alone would not show whether the copy is still around, so the loaders are
    // counted too.
    EXPECT_EQ(cd::SceneManager::FindObjectsOfType<SceneLoader>().size(), 1u);
    EXPECT_EQ(cd::SceneManager::GetActiveScene()->name(), "1_Menu");
}

}  // namespace
}  // namespace Game
