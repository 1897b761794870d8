/*
 * Drives the menu's garage by tapping scene objects or calling its components, then checks three
 * places: the panels the player sees, the profile in memory and the profile as saved. A test first
 * puts the profile and the clock in the state it needs, then opens the garage with Garage(), picks
 * a car with ShowCar and acts. Cars changed behind the garage's back are shown again before their
 * panels are read. The payment and video tests each run one body over a table of cases, with the
 * expected results worked out from the case. The last test needs no menu and checks the text
 * helpers alone.
 */
#include "ui/windows/garage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configs/car_stats.h"
#include "platform/core/transform.h"
#include "platform/device/device.h"
#include "platform/render/mesh_renderer.h"
#include "ui/windows/garage_selectable.h"
#include "ui/windows/garage_unlocks.h"
#include "ui/windows/unlock_fixture.h"
#include "ui/windows/unlocks.h"

namespace cd::test {
namespace {

using UI::Windows::Window;
using UI::Windows::WindowType;

class GarageTest : public UnlockTest {
protected:
    static constexpr const char* kSelect = "MenuCanvas/Windows/Garage/Select";
    // Repeats kSelect's path in full, as two C string constants cannot be joined at compile time;
    // if the scene's path changes, change both.
    static constexpr const char* kLocked = "MenuCanvas/Windows/Garage/Select/Locked";

    static std::string Speed() { return TextAt("MenuCanvas/Windows/Garage/Select/Stats/Speed"); }
    // Takes the expected text from the car's own configuration, so the browsing tests follow a
    // change in the numbers. The result of Load is dereferenced unchecked, so car must be one that
    // has a configuration.
    static std::string SpeedOf(int car) { return Configs::CarStats::Load(car)->speed; }
    // Which of the three panels of a car's state is up: "locked", "rented", "active" or "".
    static std::string StatePanel() {
        // The names are joined instead of returning the first match: two panels up at once give
        // "lockedactive", which fails a comparison with either name.
        std::string s;
        if (Shown(std::string(kSelect) + "/Locked")) s += "locked";
        if (Shown(std::string(kSelect) + "/Rented")) s += "rented";
        if (Shown(std::string(kSelect) + "/Active")) s += "active";
        return s;
    }
};

TEST_F(GarageTest, EightModelsAndEightThumbnailsWithTheCopyForCarSixFirst) {
    UI::Windows::Garage& garage = Garage();
    ASSERT_EQ(garage.cars.size(), 8u);
    GameObject* spawn = SceneManager::GetSceneByName("1_Menu")->Find("Showroom/SpawnPoint");
    // Counting the children as well as the list catches a model that was spawned but not kept in
    // cars.
    EXPECT_EQ(spawn->children().size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        ASSERT_TRUE(garage.cars[i]) << i;
        EXPECT_EQ(garage.cars[i]->name(), "Car_" + std::to_string(i) + "_Menu");
        EXPECT_EQ(garage.cars[i]->activeSelf(), i == 0) << "only the car on display";
    }

    ASSERT_EQ(garage.selectables.size(), 8u);
    // The list is in order of car id, although the strip on screen, checked next, is not.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(garage.selectables[i]->Item().Id(), i);
    GameObject* strip = At(std::string(kSelect) + "/Thumbnails");
    std::vector<std::string> order;
    // Starts far to the left, so the first thumbnail passes the spacing check wherever it stands.
    float lastX = -1e9f;
    for (auto& thumb : strip->children()) {
        order.push_back(thumb->name());
        float x = thumb->transform()->position().x;
        EXPECT_GT(x, lastX + 100) << thumb->name() << " stands clear of the one before";
        lastX = x;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Car6", "Car0", "Car1", "Car2", "Car3", "Car4", "Car5", "Car7"}));

    // Car6 stands first in the strip, so a selection made by position would give 0 here; the tap
    // must follow the thumbnail's own id.
    EXPECT_TRUE(Tap(std::string(kSelect) + "/Thumbnails/Car6")) << "a copied thumbnail takes taps";
    EXPECT_EQ(garage.Index(), 6);
    EXPECT_EQ(Speed(), SpeedOf(6));
    EXPECT_TRUE(garage.cars[6]->activeSelf());
    EXPECT_FALSE(garage.cars[0]->activeSelf());
    EXPECT_TRUE(Shown(std::string(kSelect) + "/Thumbnails/Car6/Active"));
    EXPECT_FALSE(Shown(std::string(kSelect) + "/Thumbnails/Car0/Active"));
}

// With eight cars, Right from 7 lands on 0 and Left from 0 lands on 7. The two cases from 3 show a
// plain step each way, to 4 and to 2.
TEST_F(GarageTest, TheArrowsWrapBothWays) {
    struct Case {
        int from;
        const char* arrow;
        int to;
    };
    UI::Windows::Garage& garage = Garage();
    for (const Case& c : {Case{7, "Right", 0}, Case{0, "Left", 7}, Case{3, "Right", 4}, Case{3, "Left", 2}}) {
        // Sets the starting car directly, so no case depends on where the one before it ended.
        garage.ShowCar(c.from);
        EXPECT_TRUE(Tap(std::string(kSelect) + "/" + c.arrow));
        EXPECT_EQ(garage.Index(), c.to) << c.from << " " << c.arrow;
        EXPECT_EQ(Speed(), SpeedOf(c.to));
    }
}

// The statistics stand as authored, their units in the player's language.
TEST_F(GarageTest, TheStatisticsUnitsReadInThePlayersLanguage) {
    const std::string stats = "MenuCanvas/Windows/Garage/Select/Stats/";
    UI::Windows::Garage& garage = Garage();
    garage.ShowCar(1);
    EXPECT_EQ(Speed(), "165 km/h");
    EXPECT_EQ(TextAt(stats + "Power"), "120 hp");
    EXPECT_EQ(TextAt(stats + "Control"), "7/10") << "no unit";
    Localization::Localizator::SetLanguage(SystemLanguage::Russian);
    // Shows the same car again after the change of language, so that its statistics are written
    // anew with the other units.
    garage.ShowCar(1);
    // The unit is spelt as UTF-8 bytes, which keeps the comparison independent of the encoding the
    // source is read in. A hex escape runs on through any hex digits after it, so text beginning
    // with one would need a new literal.
    EXPECT_EQ(Speed(), "165 \xD0\xBA\xD0\xBC/\xD1\x87");
    EXPECT_EQ(TextAt(stats + "Power"), "120 \xD0\xBB. \xD1\x81.");
    EXPECT_EQ(TextAt(stats + "Control"), "7/10");
}

// A stored id outside the cars is brought to the nearest end: 12 becomes 7, the last car, and -3
// becomes 0.
TEST_F(GarageTest, TheGarageOpensOnTheProfilesCarWithinTheCars) {
    for (auto [stored, shown] : {std::pair{3, 3}, std::pair{12, 7}, std::pair{-3, 0}}) {
        // Must come before Garage(), which takes the stored id up; each round calls it again for
        // that reason.
        Profile().SetCurrentCarId(stored);
        EXPECT_EQ(Garage().Index(), shown) << stored;
    }
}

TEST_F(GarageTest, LockedRentedAndBoughtCarsShowTheirPanelsAndARentalEnds) {
    UI::Windows::Garage& garage = Garage();
    garage.ShowCar(0);
    EXPECT_EQ(StatePanel(), "active") << "car 0 is free from the start";
    garage.ShowCar(1);
    EXPECT_EQ(StatePanel(), "locked");
    ::Game::Car& car = Profile().CarStorage()[1];
    car.RewardsTimer().Start();
    garage.ShowCar(1);
    EXPECT_EQ(StatePanel(), "rented");
    // Exactly the length of a rental, so this is the boundary: with nothing left, the car already
    // counts as locked.
    WallClock::Advance(std::chrono::hours(6));
    garage.ShowCar(1);
    EXPECT_EQ(StatePanel(), "locked") << "six hours later the rental is over";
    // Starts a second rental before the purchase, so both hold at once and the panel shows which
    // goes first: owning the car wins over renting it.
    car.RewardsTimer().Start();
    car.SetIsAvailable(true);
    garage.ShowCar(1);
    EXPECT_EQ(StatePanel(), "active") << "bought while rented";
}

TEST_F(GarageTest, TuningReplacesTheBrowsingViewAndNeitherAvailablePanelShows) {
    UI::Windows::Garage& garage = Garage();
    EXPECT_TRUE(Tap(std::string(kSelect) + "/Active/Tuning"));
    EXPECT_TRUE(garage.IsTuning());
    EXPECT_FALSE(Shown(kSelect));
    EXPECT_TRUE(Shown("MenuCanvas/Windows/Garage/Tuning"));
    // Asks for the panels' own flags, because under the hidden Select view they could not be seen
    // in any case and a visibility check would prove nothing.
    EXPECT_FALSE(At(std::string(kSelect) + "/Active")->activeSelf());
    EXPECT_FALSE(At(std::string(kSelect) + "/Rented")->activeSelf());
    engine.Step();
    EXPECT_FALSE(Tap("MenuCanvas/Windows/Garage/Map")) << "no way to the map while tuning";
    EXPECT_TRUE(Tap("MenuCanvas/Windows/Garage/Tuning/Back"));
    engine.Step();
    EXPECT_FALSE(garage.IsTuning());
    EXPECT_TRUE(Shown(kSelect));
    EXPECT_EQ(StatePanel(), "active");
    // The tap refused during tuning now works, which shows that the path was right and that tuning
    // was the cause.
    EXPECT_TRUE(Tap("MenuCanvas/Windows/Garage/Map"));
    EXPECT_TRUE(Window::GetWindow(WindowType::Map)->IsShown());
}

TEST_F(GarageTest, SelectingWritesTheCarIdAndOpensTheModeSelection) {
    // Car 2 has to be available first, since the Select button lies in the Active panel.
    Profile().CarStorage()[2].SetIsAvailable(true);
    Garage().ShowCar(2);
    EXPECT_TRUE(Tap(std::string(kSelect) + "/Active/Select"));
    EXPECT_EQ(Profile().CurrentCarId(), 2);
    EXPECT_EQ(Stored()["currentCarId"], 2) << "saved at once";
    EXPECT_TRUE(Window::GetWindow(WindowType::ModeSelection)->IsShown());
    EXPECT_FALSE(Window::GetWindow(WindowType::Garage)->IsShown());
}

// --- car unlocks ---------------------------------------------------------------------------

struct PayCase {
    // Ends the test's name through the generator below, so it must be unique within the table and
    // made of letters and digits.
    const char* name;
    const char* option;  // the button in the unlock options
    int shortBy;         // 0: exactly the cost
};

// WithParamInterface adds the parameter alone; the fixture already gets its gtest base through
// GarageTest, and TestWithParam would bring in a second one.
class GarageUnlockPayment : public GarageTest, public ::testing::WithParamInterface<PayCase> {};

// Car 1 costs 3,000 in money or 10 parts. The short cases therefore start with 2,999 or with 9,
// and the exact ones must end at 0.
TEST_P(GarageUnlockPayment, ExactlyTheCostBuysTheCarAndOneLessChangesNothing) {
    const PayCase& c = GetParam();
    bool cash = std::string(c.option) == "Cash";
    // The currency not being spent gets a small amount of its own, 5 in money or 4 parts, so that
    // a payment taken from the wrong balance shows up.
    Profile().SetMoney(cash ? 3000 - c.shortBy : 5);
    Profile().CityStorage().SetTotalCarCount(cash ? 4 : 10 - c.shortBy);
    ::Game::GameData::Save();
    // Taken after the save, so it already holds the balances set above. Comparing the whole string
    // later catches a change to any stored field, not just to the price or the car.
    std::string before = Preferences::GetString("Profile");
    Garage().ShowCar(1);
    EXPECT_TRUE(Tap(std::string(kLocked) + "/Unlock"));
    EXPECT_TRUE(Tap(std::string(kLocked) + "/Options/" + c.option));
    if (c.shortBy) {
        EXPECT_EQ(Preferences::GetString("Profile"), before) << "nothing paid, nothing bought";
        EXPECT_FALSE(Profile().CarStorage()[1].IsAvailable());
        EXPECT_EQ(UI::Windows::Shop::ShopPopUp::IsShown(), cash) << "only money short sends the player to the shop";
        EXPECT_TRUE(Events().empty());
        return;
    }
    EXPECT_EQ(Profile().Money(), cash ? 0 : 5);
    EXPECT_EQ(Profile().CityStorage().TotalCarCount(), cash ? 4 : 0);
    EXPECT_EQ(StatePanel(), "active");
    EXPECT_EQ(Events(), (std::vector<std::string>{cash ? "Car 1: BuyWithCash" : "Car 1: BuyWithCollectables"}));
    EXPECT_EQ(StoredCar(1)["isAvailable"], true);
    EXPECT_EQ(Stored()["money"], cash ? 0 : 5);
    EXPECT_EQ(Stored()["cityStorage"]["totalCarCollected"], cash ? 4 : 0);
    EXPECT_EQ(TextAt("Navigation/CarCollectables/Value"), cash ? "4" : "0") << "the bar shows the balance at once";
    EXPECT_EQ(TextAt("Navigation/Money/Value"), cash ? "0" : "5");
}

// The generator turns the names into suffixes, so a failure reads as MoneyShort or PartsShort
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Currencies, GarageUnlockPayment,
                         ::testing::Values(PayCase{"Money", "Cash", 0}, PayCase{"MoneyShort", "Cash", 1},
                                           PayCase{"Parts", "Parts", 0}, PayCase{"PartsShort", "Parts", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GarageTest, EveryShortageTapRedrawsOnceWhenThePopUpClosesAndLeavesNoListener) {
    using UI::Windows::Shop::ShopPopUp;
    UI::Windows::Garage& garage = Garage();
    garage.ShowCar(1);
    Tap(std::string(kLocked) + "/Unlock");
    // Clicks the button component itself, so the shop pop-up that opens at the first shortage
    // cannot take the other two clicks. Each click adds one listener to OnHide.
    for (int i = 0; i < 3; ++i) At(std::string(kLocked) + "/Options/Cash")->GetComponent<Button>()->Click();
    EXPECT_EQ(ShopPopUp::OnHide.ListenerCount(), 3u);
    // Bought meanwhile (the shop's work): the redraw on closing shows it and saves it.
    Profile().CarStorage()[1].SetIsAvailable(true);
    EXPECT_TRUE(Tap("ShopPopUp/Panel/Close"));
    EXPECT_FALSE(ShopPopUp::IsShown());
    // Closing once has to remove all three listeners; one left behind would redraw this garage
    // again at a later closing.
    EXPECT_EQ(ShopPopUp::OnHide.ListenerCount(), 0u);
    EXPECT_EQ(StatePanel(), "active");
    EXPECT_EQ(StoredCar(1)["isAvailable"], true);
    EXPECT_EQ(garage.Index(), 1);
}

struct VideoCase {
    const char* name;
    // The count goes up by one when the video ends, so the saved value expected below is this plus
    // one.
    int watched;        // before the video
    bool rentedBefore;  // and a rental that ran out before it
    const char* countAfter;
    bool rented;
};

class GarageVideos : public GarageTest, public ::testing::WithParamInterface<VideoCase> {};

// Car 2 needs three videos.
TEST_P(GarageVideos, ACompletedVideoCountsAndTheOneThatReachesTheCostRentsTheCar) {
    const VideoCase& c = GetParam();
    ::Game::Car& car = Profile().CarStorage()[2];
    car.SetRewardsWatched(c.watched);
    if (c.rentedBefore) {
        car.RewardsTimer().Start();
        // One hour past the six of a rental, so the earlier one is certainly over when the garage
        // opens.
        WallClock::Advance(std::chrono::hours(7));
    }
    UI::Windows::Garage& garage = Garage();
    garage.ShowCar(2);
    auto* unlocks = At(kSelect)->GetComponent<UI::Windows::GarageUnlocks>();
    unlocks->Unlock();
    unlocks->BuyWithRewards();
    EXPECT_EQ(car.RewardsWatched(), c.watched) << "nothing counts before the video has run";
    WatchToTheEnd();
    EXPECT_EQ(TextAt(std::string(kLocked) + "/Options/Videos/Cost"), c.countAfter);
    EXPECT_EQ(StatePanel(), c.rented ? "rented" : "locked");
    EXPECT_EQ(Events(), c.rented ? std::vector<std::string>{"Car 2: BuyWithRewards"} : std::vector<std::string>{});
    EXPECT_EQ(StoredCar(2)["rewardsWatched"], c.watched + 1);
    if (c.rented) {
        auto left = *car.RewardsTimer().Remaining();
        // The cast cuts off fractions: a rest of 5:59:59.5 would count as 5 hours. The added
        // second lifts it over 6 without hiding a rental that is short by more than that.
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::hours>(left + std::chrono::seconds(1)).count(), 6);
        engine.Step();
        EXPECT_EQ(TextAt(std::string(kSelect) + "/Rented/Countdown"), "06:00:00");
    } else {
        EXPECT_TRUE(Shown(std::string(kLocked) + "/Options")) << "the options stay open with the new count";
    }
}

// 2 + 1 reaches 3 and rents; 0 + 1 does not. In the third case the count runs on from the earlier
// rental, 3 + 1 = 4, and being past the cost it rents again with a single video.
INSTANTIATE_TEST_SUITE_P(Counts, GarageVideos,
                         ::testing::Values(VideoCase{"ThirdOfThree", 2, false, "3/3", true},
                                           VideoCase{"FirstOfThree", 0, false, "1/3", false},
                                           VideoCase{"AfterTheRentalRanOut", 3, true, "4/3", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GarageTest, AVideoClosedEarlyCountsNothing) {
    ads.rewardedWatchedToEnd = false;
    // Hands the changed settings to the service; it has to happen before the video starts.
    AdService::Configure(ads);
    Garage().ShowCar(2);
    At(kSelect)->GetComponent<UI::Windows::GarageUnlocks>()->BuyWithRewards();
    // Runs a little past the moment the video closes, so a count of zero means that it was refused
    // and not that it was still playing.
    engine.RunSeconds(ads.rewardedClosedAfter + 0.1);
    EXPECT_EQ(Profile().CarStorage()[2].RewardsWatched(), 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(GarageTest, CarSevenIsOfferedForAReviewOnTheStorePage) {
    Garage().ShowCar(7);
    EXPECT_FALSE(Shown(std::string(kLocked) + "/Unlock"));
    EXPECT_FALSE(Shown(std::string(kLocked) + "/Options"));
    EXPECT_TRUE(Shown(std::string(kLocked) + "/Review"));
    EXPECT_TRUE(Tap(std::string(kLocked) + "/Review/Rate"));
    EXPECT_TRUE(Profile().CarStorage()[7].IsBought());
    EXPECT_EQ(StoredCar(7)["isAvailable"], true);
    EXPECT_EQ(StatePanel(), "active");
    ASSERT_EQ(Device::OpenedUrls().size(), 1u);
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // the prefix.
    EXPECT_EQ(Device::OpenedUrls()[0].rfind("https://", 0), 0u);
    EXPECT_TRUE(Events().empty()) << "a review sends no event";

    // Another locked car follows to show that the review offer belongs to car 7 and gives way to
    // the ordinary unlock button.
    Garage().ShowCar(6);
    EXPECT_FALSE(Shown(std::string(kLocked) + "/Review"));
    EXPECT_TRUE(Shown(std::string(kLocked) + "/Unlock"));
}

TEST(UnlockTexts, WatchedInPlainDigitsNeededGroupedAndTheRentalAsHoursMinutesSeconds) {
    // This test has no fixture, so it sets up the engine, the culture and the clock itself.
    Engine engine;
    // The grouping comma in "1,000" comes from the culture, so it is fixed here and not left to
    // the machine's.
    Culture::SetCurrent(Culture::EnglishUnitedStates());
    EXPECT_EQ(UI::Windows::Unlocks::RewardsCostText(12, 1000), "12/1,000");
    EXPECT_EQ(UI::Windows::Unlocks::RewardsCostText(1234, 5), "1234/5");
    WallClock::SetFake(std::chrono::sys_days{std::chrono::year{2024} / 1 / 1});
    Utils::Timer timer;
    EXPECT_EQ(UI::Windows::Unlocks::CountdownText(timer), "");
    timer.Start();
    // 3:25:07 of the six hours have passed, which leaves 2:34:53.
    WallClock::Advance(std::chrono::seconds(3 * 3600 + 25 * 60 + 7));
    EXPECT_EQ(UI::Windows::Unlocks::CountdownText(timer), "02:34:53");
    // Now 6:25:07 have passed since the start, so the text is empty again, as it was before the
    // timer started.
    WallClock::Advance(std::chrono::hours(3));
    EXPECT_EQ(UI::Windows::Unlocks::CountdownText(timer), "") << "run out";
    // The fake time is shared by the whole process and would otherwise carry over into later
    // tests.
    WallClock::UseReal();
}

}  // namespace
}  // namespace cd::test
