/*
 * Tests the window framework and the navigation bar on top of it. Showing a window by type hides
 * the current one, calls the hooks of both and raises OnChange, from which the bar's title,
 * counters and lit section can be followed. The bar also listens to the profile, so a money change
 * refreshes its numbers until the menu scene is left. The last test covers the start of the menu,
 * with the window it opens on and the delay before the loading window goes away.
 */
#include "ui/windows/window.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ads/interstitial_timer.h"
#include "platform/core/component_registry.h"
#include "platform/services/ad_service.h"
#include "platform/ui/event_system.h"
#include "scene_flow/scene_loader.h"
#include "ui/windows/loading.h"
#include "ui/windows/menu_fixture.h"
#include "ui/windows/navigation.h"
#include "ui/windows/navigation_button.h"

namespace cd::test {

// A window that notes what happens to it.
class NotingWindow : public UI::Windows::Window {
public:
    // Shared by all instances and kept between tests, so a test that reads the notes clears them
    // first.
    static inline std::vector<std::string> notes;
    // Can be changed on the instance, which lets one class stand in for a window of another type.
    UI::Windows::WindowType type = UI::Windows::WindowType::Shop;
    UI::Windows::WindowType WindowType() const override { return type; }

protected:
    void OnShow() override { notes.push_back("OnShow"); }
    void OnHide() override { notes.push_back("OnHide"); }
};

namespace {

using UI::Windows::Window;
using UI::Windows::WindowType;

// Showing the shop twice gives three notes, OnShow, OnHide and OnShow, but only two changes:
// OnChange is raised for a showing, not for the hiding in between.
TEST(WindowFramework, ShowingTheCurrentWindowHidesAndShowsItAgainAndOtherTypesNeedAWindow) {
    Engine engine;
    NotingWindow::notes.clear();
    GameObject* go = GameObject::Create("Shop");
    go->AddComponent<Canvas>();
    auto* w = go->AddComponent<NotingWindow>();
    EXPECT_FALSE(w->IsShown()) << "a window starts hidden";
    std::vector<Window*> changes;
    Window::OnChange.SubscribeUnowned([&](Window* shown) { changes.push_back(shown); });

    EXPECT_EQ(Window::ShowWindow(WindowType::Shop), w);
    EXPECT_TRUE(w->IsShown());
    Window::ShowWindow(WindowType::Shop);
    EXPECT_EQ(NotingWindow::notes, (std::vector<std::string>{"OnShow", "OnHide", "OnShow"}));
    EXPECT_EQ(changes, (std::vector<Window*>{w, w}));
    EXPECT_TRUE(w->IsShown());

    // Looking up a type that has no window gives null, while showing it throws, so callers who are
    // not sure a window exists should ask with GetWindow.
    EXPECT_EQ(Window::GetWindow(WindowType::Career), nullptr);
    EXPECT_THROW(Window::ShowWindow(WindowType::Career), std::logic_error);
    Window::HideWindow(WindowType::Shop);
    EXPECT_FALSE(w->IsShown());
    EXPECT_EQ(Window::CurrentWindow(), w) << "hiding by type leaves the current window as it was";
}

class MenuWindows : public MenuTest {};

// A window type and the state of the bar expected while that window is shown.
struct SectionCase {
    WindowType type;
    bool mapCounter, carCounter;
    const char* highlighted;  // the section button lit, or ""
};

TEST_F(MenuWindows, EveryWindowShowsItsCounterAndHighlightsItsSection) {
    LoadMenu();
    EXPECT_TRUE(Window::GetWindow(WindowType::Garage)->IsShown()) << "the menu opens on the garage";
    auto* nav = SceneManager::FindObjectOfType<UI::Windows::Navigation>();
    ASSERT_TRUE(nav);
    // The windows that lead to a game share the mode selection section and the map counter. The
    // garage alone shows the car counter; settings and shop show neither.
    for (const SectionCase& c : {SectionCase{WindowType::Career, true, false, "modeselection"},
                                 SectionCase{WindowType::ModeSelection, true, false, "modeselection"},
                                 SectionCase{WindowType::Map, true, false, "modeselection"},
                                 SectionCase{WindowType::Multiplayer, true, false, "modeselection"},
                                 SectionCase{WindowType::Garage, false, true, "garage"},
                                 SectionCase{WindowType::Settings, false, false, "settings"},
                                 SectionCase{WindowType::Shop, false, false, "shop"}}) {
        // The type's name is also the localization key of the title, which the bar shows in the
        // upper case of the current culture.
        std::string name(UI::Windows::ToString(c.type));
        Window::ShowWindow(c.type);
        EXPECT_EQ(ActiveAt("Navigation/MapCollectables"), c.mapCounter) << name;
        EXPECT_EQ(ActiveAt("Navigation/CarCollectables"), c.carCounter) << name;
        std::vector<std::string> lit;
        for (auto [button, label] : {std::pair{&nav->garage, "garage"},
                                     {&nav->modeselection, "modeselection"},
                                     {&nav->settings, "settings"},
                                     {&nav->shop, "shop"}}) {
            bool on = (*button)->Item().IsActive();
            EXPECT_EQ(on, std::string(label) == c.highlighted) << name << ": " << label;
            // The pictures follow the flag.
            EXPECT_EQ((*button)->Item().active->gameObject()->activeSelf(), on);
            EXPECT_EQ((*button)->Item().normal->gameObject()->activeSelf(), !on);
        }
        EXPECT_EQ(TextAt("Navigation/Title"), Culture::Current().ToUpper(Localization::Localizator::GetString(name)));
        int shown = 0;
        // Adds up the shown windows as 0 or 1 each; more than 1 would mean the window before was
        // left open.
        for (auto* w : SceneManager::FindObjectsOfType<Window>()) shown += w->IsShown();
        EXPECT_EQ(shown, 1) << name << ": one window at a time";
    }
    // The in-game window has no section in the bar.
    GameObject* game = GameObject::Create("InGame");
    game->AddComponent<Canvas>();
    auto* inGame = game->AddComponent<NotingWindow>();
    // Set before the window is handed to the bar, because the type is what the bar chooses the
    // section by. Passing the window directly avoids showing it first.
    inGame->type = WindowType::Game;
    EXPECT_THROW(nav->UpdateNavigationBar(inGame), std::logic_error);
}

// The map and car totals raise no event of their own, so the bar keeps the old 0 until the money
// changes; that one event then refreshes all three numbers.
TEST_F(MenuWindows, AMoneyChangeRefreshesAllThreeCountersWithTheCulturesDigitGroups) {
    LoadMenu();
    Profile().CityStorage().SetTotalMapCount(12345);
    Profile().CityStorage().SetTotalCarCount(1000);
    EXPECT_EQ(TextAt("Navigation/MapCollectables/Value"), "0") << "totals change without an event";
    Profile().SetMoney(1234567);
    EXPECT_EQ(TextAt("Navigation/Money/Value"), "1,234,567");
    EXPECT_EQ(TextAt("Navigation/MapCollectables/Value"), "12,345");
    EXPECT_EQ(TextAt("Navigation/CarCollectables/Value"), "1,000");
    EXPECT_EQ(Profile().OnChange.ListenerCount(), 2u) << "the save and the bar, once each";
    Culture::SetCurrent(Culture::Russian());
    // The Russian culture groups digits with a no-break space, and the bar picks the culture up at
    // the next refresh.
    Profile().SetMoney(9876543);
    EXPECT_EQ(TextAt("Navigation/Money/Value"), "9\u00a0876\u00a0543");

    // Leaving the menu unsubscribes the bar: nothing is left to call into a destroyed scene.
    SceneManager::RegisterScene("Empty", [](Scene&) {});
    SceneManager::LoadScene("Empty");
    // Lets the old scene go before the listeners are counted.
    engine.Step();
    // Of the two listeners the save remains, since the profile outlives the menu.
    EXPECT_EQ(Profile().OnChange.ListenerCount(), 1u);
    // A last change with the bar gone: a listener left behind would be called here.
    Profile().SetMoney(5);
}

TEST_F(MenuWindows, ASectionButtonTappedAgainReShowsItsWindowAndAsksForAnInterstitial) {
    LoadMenu();
    GameObject* timerObject = GameObject::Create("Timer");
    auto* timer = timerObject->AddComponent<InterstitialTimer>();
    // Puts the elapsed time one past the period, so the timer is ready before the tap and a timer
    // that is not ready afterwards must have been started again.
    timer->time = timer->timer + 1;  // the period has passed
    std::vector<Window*> changes;
    Window::OnChange.SubscribeUnowned([&](Window* w) { changes.push_back(w); });
    GameObject* garageButton = At("Navigation/Sections/Garage");
    auto r = EventSystem::Tap(EventSystem::Centre(EventSystem::ScreenRect(*garageButton)));
    EXPECT_TRUE(r.clicked);
    // The garage is already the current window, so this one change is the tap showing it again.
    // The ASSERT also guards the access to the first element.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]->WindowType(), WindowType::Garage);
    EXPECT_TRUE(changes[0]->IsShown());
    EXPECT_FALSE(timer->IsTimerReady()) << "the pacer was asked and counts again";
}

TEST_F(MenuWindows, TheMenuOpensOnTheGarageWhateverTheCityChoseAndHidesTheLoadingWindowTwoSecondsLater) {
    // The boot scene's loader with its loading window, shown.
    ASSERT_TRUE(SceneManager::LoadScene("0_Startup"));
    engine.RunUntil([] { return SceneManager::GetSceneByName("1_Menu") != nullptr; }, 600);
    engine.RunFrames(2);
    // Asks for the map, as a city would. The menu must still open on the garage and leave the next
    // window at ModeSelection.
    Game::GameData::SetNextWindow(WindowType::Map);
    Game::SceneLoader::ShowLoadingWindow();
    SceneManager::LoadScene("1_Menu");
    engine.RunFrames(2);  // in place at the end of the first, started in the second
    EXPECT_TRUE(Window::GetWindow(WindowType::Garage)->IsShown());
    EXPECT_EQ(Game::GameData::NextWindow(), WindowType::ModeSelection);
    // The loader comes from the boot scene and is still there after the menu was loaded again, so
    // its loading window can be watched from here.
    auto& loading = Game::SceneLoader::_instance->loadingWindow;
    // The two waits close in on the two seconds from both sides: at about 1.85 the window must
    // still be up, at about 2.10 it must be gone. The margins leave room for the frames already
    // run.
    engine.RunSeconds(1.85);
    EXPECT_TRUE(loading->IsShown());
    engine.RunSeconds(0.25);
    EXPECT_FALSE(loading->IsShown());
}

}  // namespace
}  // namespace cd::test
