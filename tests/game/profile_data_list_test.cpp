/*
 * Checks the collection totals that ProfileDataList writes into its text labels as "held/offered".
 * The fixture wires a panel with one label per total, the tests change the current profile's
 * storages, and UpdateInfo() turns the numbers into text. The labels hold finished strings, so a
 * change of profile or culture shows after the next UpdateInfo().
 */
#include "game/profile_data_list.h"

#include "game/game_data.h"
#include "platform/core/game_object.h"
#include "platform/device/culture.h"
#include "progress_fixture.h"

namespace cd::test {
namespace {

using Game::GameData;
using Game::ProfileDataList;

class ProfileDataListTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        GameObject* panel = GameObject::Create("Panel");
        list = panel->AddComponent<ProfileDataList>();
        auto text = [&](const char* name) { return GameObject::Create(name, panel)->AddComponent<Text>(); };
        list->camsCollected = text("Cams");
        list->mapsCollected = text("Maps");
        list->carsCollected = text("Parts");
        list->carsUnlocked = text("Cars");
        list->mapsUnlocked = text("Cities");
        // Given a text of its own so that a test can see UpdateInfo() leaves this label alone.
        list->mapsUnlocked->SetText("scene text");
        // The culture decides the digit grouping, so it is fixed here; otherwise the expected
        // "1,234" would depend on what was set before.
        Culture::SetCurrent(Culture::EnglishUnitedStates());
    }
    ProfileDataList* list = nullptr;
};

TEST_F(ProfileDataListTest, ShowsWhatThePlayerHoldsAgainstWhatTheCitiesOffer) {
    auto& storage = GameData::CurrentProfile().CityStorage();
    storage.SetTotalMapCount(1234);  // of 2 + 1998 fragments
    storage.SetTotalCamCount(3);
    storage.SetTotalCarCount(12);
    list->UpdateInfo();
    EXPECT_EQ(list->mapsCollected->text(), "1,234/2,000");
    EXPECT_EQ(list->camsCollected->text(), "3/3");
    EXPECT_EQ(list->carsCollected->text(), "12/40");
    EXPECT_EQ(list->mapsUnlocked->text(), "scene text");

    // Russian groups digits with a no-break space, U+00A0, so an ordinary space in the expected
    // text would not match.
    Culture::SetCurrent(Culture::Russian());
    list->UpdateInfo();
    EXPECT_EQ(list->mapsCollected->text(), "1\u00a0234/2\u00a0000");
}

TEST_F(ProfileDataListTest, CountsCarsUnlockedOnlyOnceTheyHaveRecords) {
    list->UpdateInfo();
    EXPECT_EQ(list->carsUnlocked->text(), "0/3") << "car 0 is available from start but has no record yet";
    auto& cars = GameData::CurrentProfile().CarStorage();
    // The bare index has an effect: it creates the record of car 0, which then counts as available
    // from the start. With car 2 switched on below, that makes 2 of 3.
    cars[0];
    cars[2].SetIsAvailable(true);
    list->UpdateInfo();
    EXPECT_EQ(list->carsUnlocked->text(), "2/3");
}

TEST_F(ProfileDataListTest, ATotalSpentOnACityShowsLessThanWasCollected) {
    auto& storage = GameData::CurrentProfile().CityStorage();
    storage.AddTotalMapCount(8);
    // The label follows the running total, 8 - 5 = 3, not the 8 fragments ever picked up.
    storage.AddTotalMapCount(-5);  // a city bought with fragments
    list->UpdateInfo();
    EXPECT_EQ(list->mapsCollected->text(), "3/2,000");
}

}  // namespace
}  // namespace cd::test
