/*
 * Plays the menu's map: choosing a city, paying for it with money, fragments or videos, and
 * running it, then the pop-ups that offer the same video rental for a city and for a car. The
 * fixture opens the map before each test, which puts city 0 on display, and Choose moves to
 * another city and redraws the details. Tests tap where the button itself matters and call the
 * details panel directly where a button is hidden or covered. Results are read from the panel, the
 * profile, its saved form and the events sent.
 */
#include "ui/windows/map.h"

#include <gtest/gtest.h>

#include <string>

#include "scene_flow/scene_loader.h"
#include "ui/windows/map_city_details.h"
#include "ui/windows/reward_popup.h"
#include "ui/windows/unlock_fixture.h"

namespace cd::test {
namespace {

using UI::Windows::MapCityDetails;
using UI::Windows::Window;
using UI::Windows::WindowType;

// The game's map: city 0 is free from the start; city 1 costs 30 fragments, 25,000 or 5 videos.
class MapTest : public UnlockTest {
protected:
    static constexpr const char* kDetails = "MenuCanvas/Windows/Map/Details";

    void SetUp() override {
        // Has to run first: the window and the objects looked up next exist only once the base
        // fixture has set up the menu.
        UnlockTest::SetUp();
        Window::ShowWindow(WindowType::Map);
        details = At(kDetails)->GetComponent<MapCityDetails>();
    }
    // The name is a path below the details panel, so it may go deeper, as in "Options/Cash/Cost".
    static std::string In(const char* name) { return TextAt(std::string(kDetails) + "/" + name); }
    static bool ShownIn(const char* name) { return Shown(std::string(kDetails) + "/" + name); }
    // Reads the marker on the map itself, not the details panel, so it can be asked about a city
    // that is not the chosen one.
    static bool MarkerActive(int city) {
        return Shown("MenuCanvas/Windows/Map/Cities/City" + std::to_string(city) + "/Active");
    }
    void Choose(int city) { EXPECT_TRUE(Tap("MenuCanvas/Windows/Map/Cities/City" + std::to_string(city))); }

    // Borrowed from the scene's object and not owned; SetUp fetches it anew for each test.
    MapCityDetails* details = nullptr;
};

TEST_F(MapTest, ALockedCityShowsNoCountsAndItsUnlockAFreeCityItsFindsAndTheRunButton) {
    EXPECT_TRUE(ShownIn("Run")) << "the map opens on city 0's details";
    EXPECT_EQ(In("Cams"), "0 / 12");
    EXPECT_TRUE(MarkerActive(0)) << "free from the start, no purchase needed";
    EXPECT_FALSE(MarkerActive(1));
    // A JSON null equals nullptr, so this holds when nothing has been saved under isAvailable for
    // the city.
    EXPECT_EQ(StoredCity(0)["isAvailable"], nullptr) << "no record written for it";

    Choose(1);
    EXPECT_TRUE(ShownIn("Lock"));
    for (const char* count : {"Cams", "Maps", "Cars"}) EXPECT_EQ(In(count), "- / -") << count;
    EXPECT_TRUE(ShownIn("Unlock"));
    EXPECT_FALSE(ShownIn("Run"));
    EXPECT_FALSE(ShownIn("Download"));

    auto& flags = Profile().CityStorage()[0].CamsCollectedArr();
    // Three flags apart from each other, so the 3 below must come from counting those set and not
    // from the place of the last one.
    flags[0] = flags[4] = flags[7] = true;
    // Choosing the city again redraws its details from the flags just changed.
    Choose(0);
    EXPECT_FALSE(ShownIn("Lock"));
    EXPECT_EQ(In("Cams"), "3 / 12");
    EXPECT_EQ(In("Maps"), "0 / 40");
    EXPECT_EQ(In("Timer"), "");
}

TEST_F(MapTest, RunningACityClearsTheCareerRequestSavesTheCityAndLoadsItsScene) {
    // Leaves a career start waiting, as if one had been asked for, so that running the city has
    // something to clear.
    Profile().SetIsStartTrack(true);
    Profile().SetStartTrackId(4);
    Choose(0);
    EXPECT_TRUE(Tap(std::string(kDetails) + "/Run"));
    EXPECT_FALSE(Profile().IsStartTrack());
    EXPECT_EQ(Stored()["currentCityId"], 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"FreeRide map 0: Run"}));
    // Loading a scene takes several frames, so the active scene is checked after giving it time to
    // finish.
    engine.RunFrames(20);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "City_0");
}

// The Run button is hidden for a locked city, so the panel is called directly to reach the check
// inside Run. The wait is the same 20 frames in which a free city loads, so still being in the
// menu means that the call was refused.
TEST_F(MapTest, ALockedCityIsNotEnteredEvenWhenAskedDirectly) {
    details->Show(1);
    details->Run();
    engine.RunFrames(20);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "1_Menu");
    EXPECT_TRUE(Events().empty());
}

struct CityPayCase {
    const char* name;
    const char* option;
    // How far the balance falls below the price: 0 pays exactly, 1 leaves it one short.
    int shortBy;
};

class MapPayment : public MapTest, public ::testing::WithParamInterface<CityPayCase> {};

TEST_P(MapPayment, ExactlyTheCostBuysTheCityAndOneLessChangesNothing) {
    const CityPayCase& c = GetParam();
    bool cash = std::string(c.option) == "Cash";
    // The short cases start with 24,999 in money or 29 fragments. The other currency holds 7 or 2,
    // which must come through untouched.
    Profile().SetMoney(cash ? 25000 - c.shortBy : 7);
    Profile().CityStorage().SetTotalMapCount(cash ? 2 : 30 - c.shortBy);
    ::Game::GameData::Save();
    std::string before = Preferences::GetString("Profile");
    Choose(1);
    EXPECT_TRUE(Tap(std::string(kDetails) + "/Unlock"));
    // The three prices are read while the options are open, before the payment redraws the panel.
    EXPECT_EQ(In("Options/Cash/Cost"), "25,000");
    EXPECT_EQ(In("Options/Fragments/Cost"), "30");
    EXPECT_EQ(In("Options/Videos/Cost"), "0/5");
    EXPECT_TRUE(Tap(std::string(kDetails) + "/Options/" + c.option));
    if (c.shortBy) {
        // Equal strings mean that no stored field changed, the unspent currency included.
        EXPECT_EQ(Preferences::GetString("Profile"), before);
        EXPECT_FALSE(Profile().CityStorage()[1].IsAvailable());
        EXPECT_EQ(UI::Windows::Shop::ShopPopUp::IsShown(), cash);
        EXPECT_EQ(ShownIn("Options"), cash) << "too few fragments redraws the details, closing the options";
        EXPECT_TRUE(Events().empty());
        return;
    }
    EXPECT_EQ(Profile().Money(), cash ? 0 : 7);
    EXPECT_EQ(Profile().CityStorage().TotalMapCount(), cash ? 2 : 0);
    EXPECT_TRUE(ShownIn("Run"));
    EXPECT_TRUE(MarkerActive(1));
    EXPECT_EQ(Events(),
              (std::vector<std::string>{cash ? "FreeRide map 1: BuyWithCash" : "FreeRide map 1: BuyWithCollectables"}));
    EXPECT_EQ(StoredCity(1)["isAvailable"], true);
    EXPECT_EQ(Stored()["money"], cash ? 0 : 7);
    EXPECT_EQ(Stored()["cityStorage"]["totalMapCollected"], cash ? 2 : 0);
    EXPECT_EQ(TextAt("Navigation/MapCollectables/Value"), cash ? "2" : "0") << "the bar shows the balance at once";
}

INSTANTIATE_TEST_SUITE_P(Currencies, MapPayment,
                         ::testing::Values(CityPayCase{"Money", "Cash", 0}, CityPayCase{"MoneyShort", "Cash", 1},
                                           CityPayCase{"Fragments", "Fragments", 0},
                                           CityPayCase{"FragmentsShort", "Fragments", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapTest, ClosingTheShopAfterShortageTapsRedrawsTheDetailsAndLeavesNoListener) {
    using UI::Windows::Shop::ShopPopUp;
    Choose(1);
    Tap(std::string(kDetails) + "/Unlock");
    // Called directly because the shop pop-up covers the panel after the first shortage; each call
    // adds its own listener.
    for (int i = 0; i < 3; ++i) details->BuyWithCash();
    EXPECT_EQ(ShopPopUp::OnHide.ListenerCount(), 3u);
    EXPECT_TRUE(Tap("ShopPopUp/Panel/Close"));
    EXPECT_EQ(ShopPopUp::OnHide.ListenerCount(), 0u);
    // Nothing was bought meanwhile, so the redraw goes back to the locked city's first view, with
    // the Unlock button and the options closed.
    EXPECT_FALSE(ShownIn("Options")) << "redrawn";
    EXPECT_TRUE(ShownIn("Unlock"));
}

TEST_F(MapTest, TheVideoThatReachesTheCostRentsTheCityForSixHours) {
    // One short of the five videos, so the next one, 4 + 1 = 5, starts the rental.
    Profile().CityStorage()[1].SetRewardsWatched(4);
    Choose(1);
    details->BuyWithRewards();
    WatchToTheEnd();
    EXPECT_EQ(Events(), (std::vector<std::string>{"FreeRide map 1: BuyWithRewards"}));
    EXPECT_TRUE(ShownIn("Run"));
    EXPECT_FALSE(ShownIn("Options"));
    EXPECT_EQ(In("Timer"), "06:00:00");
    WallClock::Advance(std::chrono::minutes(90));
    // The clock is moved by hand, so a frame has to pass for the countdown to follow it: 6:00 less
    // 1:30 leaves 4:30.
    engine.Step();
    EXPECT_EQ(In("Timer"), "04:30:00");
    EXPECT_EQ(StoredCity(1)["rewardsWatched"], 5);

    // Together with the 90 minutes above, 6.5 hours have gone by, half an hour more than a rental
    // lasts.
    WallClock::Advance(std::chrono::hours(5));
    // Opening the map again is the refresh that takes the marker away.
    Window::ShowWindow(WindowType::Map);
    EXPECT_FALSE(MarkerActive(1)) << "the rental is over at the next refresh";
}

TEST_F(MapTest, AVideoShortOfTheCostReopensTheOptionsWithTheNewCount) {
    Choose(1);
    Tap(std::string(kDetails) + "/Unlock");
    details->BuyWithRewards();
    WatchToTheEnd();
    EXPECT_TRUE(ShownIn("Options"));
    EXPECT_EQ(In("Options/Videos/Cost"), "1/5");
    EXPECT_FALSE(Profile().CityStorage()[1].IsAvailable());
    EXPECT_TRUE(Events().empty());
}

// --- the reward pop-ups -----------------------------------------------------------------------

class RewardPopupTest : public MapTest {
protected:
    // Also called after the pop-up has closed, so it relies on At finding inactive objects.
    static bool PopUpShown(const char* name) { return At(name)->activeInHierarchy(); }
};

// Two videos from a count of 3: the first gives 4 of 5 and leads back to the options, the second
// gives 5 and rents the city. The pop-up is opened anew for each and must show the count reached
// so far.
TEST_F(RewardPopupTest, TheMapsPopUpCountsEachVideoAndTheLastRentsTheCity) {
    Profile().CityStorage()[1].SetRewardsWatched(3);
    Choose(1);
    Tap(std::string(kDetails) + "/Unlock");
    EXPECT_TRUE(Tap(std::string(kDetails) + "/Options/Videos"));
    EXPECT_TRUE(PopUpShown("RewardPopupMap"));
    EXPECT_EQ(TextAt("RewardPopupMap/Panel/Count"), "3/5");
    EXPECT_TRUE(Tap("RewardPopupMap/Panel/Watch"));
    WatchToTheEnd();
    EXPECT_FALSE(PopUpShown("RewardPopupMap"));
    EXPECT_TRUE(ShownIn("Options")) << "the count is short: the options open again";
    EXPECT_EQ(In("Options/Videos/Cost"), "4/5");
    EXPECT_EQ(StoredCity(1)["rewardsWatched"], 4);
    EXPECT_TRUE(Events().empty()) << "not rented yet";

    EXPECT_TRUE(Tap(std::string(kDetails) + "/Options/Videos"));
    EXPECT_EQ(TextAt("RewardPopupMap/Panel/Count"), "4/5");
    EXPECT_TRUE(Tap("RewardPopupMap/Panel/Watch"));
    WatchToTheEnd();
    EXPECT_TRUE(Profile().CityStorage()[1].IsAvailable());
    // A rented city is available just as a bought one is, so the running timer is what tells the
    // two apart.
    EXPECT_TRUE(Profile().CityStorage()[1].RewardsTimer().IsActive());
    EXPECT_TRUE(ShownIn("Run"));
    EXPECT_FALSE(ShownIn("Options"));
    // Reads the start time from the saved profile; get throws if the field is missing or not a
    // string, so an unsaved rental fails here as well.
    EXPECT_FALSE(StoredCity(1)["rewardsTimer"]["startTime"]["str"].get<std::string>().empty()) << "saved";
    EXPECT_EQ(Events(), (std::vector<std::string>{"FreeRide map 1: BuyWithRewards"}))
        << "the pop-up's rental is reported as the panel's is";
}

TEST_F(RewardPopupTest, TheGaragesPopUpRentsTheCarOnDisplay) {
    Profile().CarStorage()[2].SetRewardsWatched(2);
    UI::Windows::Garage& garage = Garage();
    // The pop-up is given no car by the test: it has to take the one on display, which its count
    // of 2/3 confirms.
    garage.ShowCar(2);
    Tap(std::string(kGarage) + "/Select/Locked/Unlock");
    EXPECT_TRUE(Tap(std::string(kGarage) + "/Select/Locked/Options/Videos"));
    EXPECT_EQ(TextAt("RewardPopupGarage/Panel/Count"), "2/3");
    EXPECT_TRUE(Tap("RewardPopupGarage/Panel/Watch"));
    WatchToTheEnd();
    EXPECT_FALSE(PopUpShown("RewardPopupGarage"));
    EXPECT_TRUE(Shown(std::string(kGarage) + "/Select/Rented"));
    EXPECT_EQ(StoredCar(2)["rewardsWatched"], 3);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Car 2: BuyWithRewards"}));
}

TEST_F(RewardPopupTest, CancellingOrAVideoClosedEarlyChangesNothing) {
    Profile().CityStorage()[1].SetRewardsWatched(2);
    ::Game::GameData::Save();
    // Taken once for both halves, so the comparison at the end covers the cancelled pop-up and the
    // video closed early.
    std::string before = Preferences::GetString("Profile");
    auto* popup = At("RewardPopupMap")->GetComponent<UI::Windows::RewardPopup>();
    popup->Show(1);
    EXPECT_EQ(TextAt("RewardPopupMap/Panel/Count"), "2/5");
    EXPECT_TRUE(Tap("RewardPopupMap/Panel/Cancel"));
    EXPECT_FALSE(PopUpShown("RewardPopupMap"));

    ads.rewardedWatchedToEnd = false;
    AdService::Configure(ads);
    // Cancelling hid the pop-up, so it is shown again for the second half.
    popup->Show(1);
    EXPECT_TRUE(Tap("RewardPopupMap/Panel/Watch"));
    engine.RunSeconds(ads.rewardedClosedAfter + 0.1);
    // Unlike a finished video, one closed early leaves the pop-up open, so the player can try
    // again.
    EXPECT_TRUE(PopUpShown("RewardPopupMap")) << "the pop-up waits for a video watched to the end";
    EXPECT_EQ(Profile().CityStorage()[1].RewardsWatched(), 2);
    EXPECT_EQ(Preferences::GetString("Profile"), before);
}

}  // namespace
}  // namespace cd::test
