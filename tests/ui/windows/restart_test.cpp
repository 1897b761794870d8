// What the menus buy and tune is kept: the next start of the game on the same data folder finds
// it all.
#include <gtest/gtest.h>

#include <memory>

#include "platform/io/preferences_store.h"
#include "platform/render/material.h"
#include "support/test_support.h"
#include "ui/windows/garage.h"
#include "ui/windows/garage_unlocks.h"
#include "ui/windows/map_city_details.h"
#include "ui/windows/menu_fixture.h"
#include "ui/windows/tuning/tuning.h"

namespace cd::test {
namespace {

using UI::Windows::Window;
using UI::Windows::WindowType;

// Each start builds its own engine and its own PreferencesStore, while the one TempDir lasts for
// the whole test. Whatever the second start knows of the first must therefore have come through
// prefs.json.
class Restart : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // One start of the game on the folder, as far as the menu.
    std::unique_ptr<Engine> Start() {
        // The store has to be in use before the scene loads, so that the menu comes up on the data
        // in this folder. The two frames let the scene settle before a test touches its windows.
        auto engine = std::make_unique<Engine>();
        Preferences::Use(std::make_shared<PreferencesStore>(dir / "prefs.json"));
        Localization::Localizator::SetLanguage(SystemLanguage::English);
        EXPECT_TRUE(SceneManager::LoadScene("1_Menu"));
        engine->RunFrames(2);
        return engine;
    }
    static GameObject* At(const std::string& path) { return SceneManager::GetSceneByName("1_Menu")->Find(path); }
    static UI::Windows::Garage& Garage() {
        return *static_cast<UI::Windows::Garage*>(Window::ShowWindow(WindowType::Garage));
    }

    TempDir dir;
};

// The inner block is the first run of the game: its engine dies at the closing brace, before the
// second Start. Money, car, levels, colour and city are then read from the profile of the new
// start.
TEST_F(Restart, PurchasesTuningAndColourSurviveARestart) {
    {
        auto engine = Start();
        auto& profile = ::Game::GameData::CurrentProfile();
        profile.CityStorage().SetTotalMapCount(30);
        profile.SetMoney(10000);
        UI::Windows::Garage& garage = Garage();
        garage.ShowCar(1);
        At("MenuCanvas/Windows/Garage/Select")->GetComponent<UI::Windows::GarageUnlocks>()->BuyWithCash();
        garage.Tuning();
        engine->Step();
        auto* tuning = At("MenuCanvas/Windows/Garage/Tuning")->GetComponent<UI::Windows::Tuning::Tuning>();
        // Page 1 is engine level 1, the one right above the level 0 of a new car.
        tuning->pageScroller->GoToPage(1);
        tuning->AddToReceipt();
        tuning->tabController.SelectTab(3);
        tuning->SelectColor(4);
        tuning->AddToReceipt();
        // One Apply pays for both entries on the receipt, 450 + 300 = 750.
        tuning->Apply();
        garage.CancelTuning();
        garage.Run();
        Window::ShowWindow(WindowType::Map);
        auto* details = At("MenuCanvas/Windows/Map/Details")->GetComponent<UI::Windows::MapCityDetails>();
        details->Show(1);
        details->BuyWithCollectables();
        // The file must be complete before a second store opens it. Without the wait the checks
        // below could read an older state.
        ASSERT_TRUE(Preferences::WaitForWrites());
    }
    auto engine = Start();
    auto& profile = ::Game::GameData::CurrentProfile();
    // 3000 for the car, 450 for the engine level and 300 for the colour leave 6250.
    EXPECT_EQ(profile.Money(), 10000 - 3000 - 450 - 300);
    EXPECT_EQ(profile.CurrentCarId(), 1);
    ::Game::Car& car = profile.CarStorage()[1];
    EXPECT_TRUE(car.IsBought());
    EXPECT_EQ(car.EngineLevel(), 1);
    EXPECT_EQ(car.ColorId(), 4);
    EXPECT_TRUE(profile.CityStorage()[1].IsAvailable());
    // The city cost all 30 maps given above.
    EXPECT_EQ(profile.CityStorage().TotalMapCount(), 0);

    UI::Windows::Garage& garage = Garage();
    EXPECT_EQ(garage.Index(), 1) << "the garage opens on the car chosen before";
    EXPECT_TRUE(At("MenuCanvas/Windows/Garage/Select/Active")->activeInHierarchy());
    EXPECT_EQ(Material::Find("materials/car_1_paint")->color(), car.CarData()->GetColor(4)) << "in its colour";
}

}  // namespace
}  // namespace cd::test
