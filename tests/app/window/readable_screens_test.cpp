/*
 * Checks that the interface's texts fit their places and stand out from what is behind them. The
 * first tests pin down ReadabilityCheck itself, on known colour pairs and on small canvases built
 * in code with a known fault. The parameterised test then walks the real game through menu, track
 * and free ride, in two languages and three window sizes. Look runs frames until the layout is
 * settled, checks the screen and stores what it finds, and the test reports it all at the end, so
 * one bad screen does not hide the rest. The steps of the walk depend on each other: each starts
 * from the scene and profile the last one left.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "app/free_ride.h"
#include "app/run_command.h"
#include "app/screen_record.h"
#include "app/window/font_cache.h"
#include "app/window/game_window.h"
#include "app/window/readability_check.h"
#include "configs/track_data.h"
#include "game/car_spawner.h"
#include "game/collectable_money_object.h"
#include "game/game_data.h"
#include "game/notification_cams.h"
#include "game/speed_cam.h"
#include "online/online_lobby.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/device/device.h"
#include "platform/io/preferences.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/track_ui.h"
#include "scene_flow/scene_loader.h"
#include "support/test_support.h"
#include "ui/windows/career_track_details.h"
#include "ui/windows/game.h"
#include "ui/windows/garage.h"
#include "ui/windows/garage_unlocks.h"
#include "ui/windows/loading.h"
#include "ui/windows/map.h"
#include "ui/windows/map_city_details.h"
#include "ui/windows/reward_popup.h"
#include "ui/windows/shop/shop_pop_up.h"
#include "ui/windows/tuning/tuning.h"
#include "ui/windows/window.h"
#include "utils/configs/config_loader.h"

namespace cd::test {
namespace {

using app::ReadabilityCheck;
using UI::Windows::Window;
using UI::Windows::WindowType;

// The ratio is (lighter + 0.05) / (darker + 0.05), so black and white give 1.05 / 0.05 = 21 in
// either order and equal colours give 1. Pure green has a luminance of 0.7152, which against white
// gives 1.05 / 0.7652 = 1.37.
TEST(ReadabilityCheckTest, ContrastIsTheWcagRatioOfRelativeLuminances) {
    struct Case {
        Color a, b;
        float ratio;
    };
    const Case cases[] = {
        {colors::white, colors::black, 21.0f},
        {colors::black, colors::white, 21.0f},
        {colors::grey, colors::grey, 1.0f},
        // The dark interface text on the light window background.
        {Color(0.196f, 0.196f, 0.196f, 1), Color(0.86f, 0.89f, 0.93f, 1), 9.91f},
        // Mid grey on white: just under the line.
        {Color(0.4627f, 0.4627f, 0.4627f, 1), colors::white, 4.54f},
        {Color(0.0f, 1.0f, 0.0f, 1), colors::white, 1.37f},
    };
    for (const Case& c : cases) EXPECT_NEAR(ReadabilityCheck::Contrast(c.a, c.b), c.ratio, 0.02f);
}

// The check on small screens built in code, one fault each, measured with the real font.
class ReadabilityCheckScreens : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine = std::make_unique<Engine>();
        window = std::make_unique<app::GameWindow>(app::WindowOptions{});
        // Borrowed from the window, so it is cleared before the window goes.
        fonts = &window->fonts();
        // A plain canvas on the 1280 x 720 screen, scaled 1:1.
        root = GameObject::Create("Canvas");
        // One canvas unit is one pixel, so the positions and sizes in these tests can be read as
        // screen pixels.
        root->AddComponent<CanvasScaler>()->uiScaleMode = "ConstantPixelSize";
        root->AddComponent<Canvas>();
        // The light surface the labels are judged against. Its centre is the screen's centre, and
        // as the first child it lies beneath what the tests add.
        Put("Background", {640, 360}, {1280, 720})->AddComponent<Image>()->SetSprite("window_background");
    }
    void TearDown() override {
        fonts = nullptr;
        window.reset();
        engine.reset();
    }
    // The position is the centre in screen coordinates even under a parent, so a label centred on
    // its button is given the button's own position. Without a parent the object goes on the
    // canvas. Later siblings are drawn over earlier ones, so the order of calls decides what
    // covers what.
    GameObject* Put(const std::string& name, glm::vec2 at, glm::vec2 size, GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent ? parent : root);
        go->transform()->SetPosition({at.x, at.y, 0});
        go->AddComponent<RectTransform>()->SetSize(size);
        return go;
    }
    // Returns the text so that a case can change its colour or size before the check runs.
    Text* Label(const std::string& name, const std::string& words, glm::vec2 at, glm::vec2 size,
                GameObject* parent = nullptr) {
        auto* t = Put(name, at, size, parent)->AddComponent<Text>();
        t->SetText(words);
        t->SetFontSize(28);
        return t;
    }
    // The step comes first so that the check measures laid-out texts. Each problem becomes its
    // object's path, a space and what is wrong, which is the form the expected strings are written
    // in.
    std::vector<std::string> Found() {
        engine->Step();
        std::vector<std::string> out;
        for (auto& p : app::ReadabilityCheck(*fonts).Check()) out.push_back(p.path + " " + p.what);
        return out;
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<app::GameWindow> window;
    app::FontCache* fonts = nullptr;
    GameObject* root = nullptr;
};

// The control case: a label with the same rectangle as its button must give no problem at all.
TEST_F(ReadabilityCheckScreens, ADarkLabelInsideALightButtonIsReadable) {
    GameObject* button = Put("Button", {300, 300}, {260, 90});
    button->AddComponent<Image>()->SetSprite("button_green");
    Label("Label", "Select", {300, 300}, {260, 90}, button);
    EXPECT_TRUE(Found().empty());
}

TEST_F(ReadabilityCheckScreens, EachFaultIsNamed) {
    struct Case {
        const char* name;
        std::function<void()> build;
        // Only the start of the message, so wording or measurements after it may vary.
        const char* expected;
    };
    const Case cases[] = {
        {"too long for its button",
         [&] {
             // The label's rectangle is the button's 120 pixels, too narrow for these words at
             // size 28.
             GameObject* b = Put("Button", {300, 300}, {120, 60});
             b->AddComponent<Image>()->SetSprite("button_grey");
             Label("Label", "Fragments of the map", {300, 300}, {120, 60}, b);
         },
         "Canvas/Button/Label does not fit its rectangle"},
        {"runs out of its button",
         [&] {
             // Here the label's rectangle is wide enough, from x 150 to 450, but the button spans
             // only 240 to 360. The words fit their own rectangle and still stick out of the
             // button.
             GameObject* b = Put("Button", {300, 300}, {120, 60});
             b->AddComponent<Image>()->SetSprite("button_grey");
             Label("Label", "Fragments", {300, 300}, {300, 60}, b);
         },
         "Canvas/Button/Label runs over the edge of Canvas/Button"},
        {"white on the light background",
         [&] {
             // The ratio in the expected text comes from the background sprite's colour, so
             // changing that sprite changes it.
             Label("Name", "Harbour Sprint", {300, 300}, {400, 60})->SetColor(colors::white);
         },
         "Canvas/Name contrast 1.29:1 against Canvas/Background"},
        {"over the play symbol",
         [&] {
             // The words lie within the button, but the sprite has a symbol of its own that they
             // run across.
             GameObject* b = Put("Resume", {300, 300}, {360, 120});
             b->AddComponent<Image>()->SetSprite("button_play");
             Label("Label", "Resume", {300, 300}, {360, 120}, b);
         },
         "Canvas/Resume/Label runs over the symbol of Canvas/Resume"},
        {"on another text",
         [&] {
             // The rectangles share a band: the first spans y 295 to 345, the second 270 to 330.
             Label("Rented", "Rented for", {300, 320}, {300, 50});
             Label("Countdown", "05:59:59", {300, 300}, {300, 60})->SetFontSize(34);
         },
         "Canvas/Rented overlaps or touches the text Canvas/Countdown"},
        {"under an icon",
         [&] {
             // The icon, from x 170 to 230, is added after the text and so is drawn over it.
             Label("Money", "2,147,483,647", {300, 300}, {300, 60});
             Put("Icon", {200, 300}, {60, 60})->AddComponent<Image>()->SetSprite("icon_map");
         },
         "Canvas/Money is covered by Canvas/Icon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one canvas, so what stood on it before the build is noted and whatever
        // is new afterwards is removed.
        std::vector<GameObject*> before;
        for (auto& child : root->children()) before.push_back(child.get());
        c.build();
        auto found = Found();
        bool named = false;
        // rfind from position 0 tests for a prefix. One hit is enough, as a faulty screen may give
        // further problems besides the one named.
        for (auto& f : found) named = named || f.rfind(c.expected, 0) == 0;
        EXPECT_TRUE(named) << ::testing::PrintToString(found);
        for (auto& child : root->children())
            if (std::find(before.begin(), before.end(), child.get()) == before.end()) cd::Destroy(child.get());
        // Runs a frame between the removal and the next case, which would otherwise meet this
        // one's leftovers.
        engine->Step();
    }
}

TEST_F(ReadabilityCheckScreens, ATextUnderAPopUpIsLeftAloneAndOneOverTheCityNeedsAPlate) {
    Label("Behind", "Harbour Sprint", {300, 300}, {400, 60})->SetColor(colors::white);
    // Added after the label and as large as the screen, so it lies over it. The same white label
    // without the dim is a contrast fault in the test above.
    Put("Dim", {640, 360}, {1280, 720})->AddComponent<Image>()->SetColor({0, 0, 0, 0.6f});
    EXPECT_TRUE(Found().empty()) << "behind the dim: not on show";
    // With the background off, nothing is left behind the timer, and its contrast cannot be judged
    // against anything.
    root->Find("Background")->SetActive(false);
    root->Find("Dim")->SetActive(false);
    root->Find("Behind")->SetActive(false);
    Label("Timer", "00:44.47", {900, 600}, {300, 80});
    auto found = Found();
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    EXPECT_EQ(found[0], "Canvas/Timer has nothing of the interface behind it (the city shows through)");
}

// One run of the walk: the language and the window size in pixels.
struct Shape {
    const char* language;
    int width, height;
};

// Gives for example English_1280x720. Test names may hold only letters, digits and underscores;
// the screenshots start with the same text.
std::string Name(const ::testing::TestParamInfo<Shape>& info) {
    return std::string(info.param.language) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height);
}

// Every window, pop-up and panel a player meets, in one language at one window size, each checked
// for texts that do not fit or do not read (ReadabilityCheck). The profile is a rich one, so the
// counters show their widest numbers: money at the most the profile holds.
class ReadableScreensTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EngineOptions options;
        options.resources = SourceResourcesDir();
        engine = std::make_unique<Engine>(options);
        app::UsePreferencesIn(data.path());
        // Set before the window and the start-up scene exist, so the game comes up in this
        // language from its first frame.
        if (std::string(GetParam().language) == "Russian") Device::SetSystemLanguage(SystemLanguage::Russian);
        app::WindowOptions w;
        w.width = GetParam().width;
        w.height = GetParam().height;
        window = std::make_unique<app::GameWindow>(w);
        // Stops here if the screen did not take the size asked for, since the results would then
        // belong to another shape.
        ASSERT_EQ(Screen::width(), w.width);
        ASSERT_EQ(Screen::height(), w.height);
        fonts = &window->fonts();
        check = std::make_unique<ReadabilityCheck>(*fonts);
        // Without this variable the path stays empty and Look saves no pictures.
        if (const char* dir = std::getenv("CITYDRIVE_SCREENS_DIR")) shots = dir;
        ASSERT_TRUE(SceneManager::LoadScene(app::kStartupScene));
    }
    void TearDown() override {
        ride.reset();
        // The check works on the window's fonts, so it goes before the window.
        check.reset();
        fonts = nullptr;
        window.reset();
        engine.reset();
        // The override outlives the engine and would carry over into the next test.
        Device::ClearSystemLanguageOverride();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window->BeforeFrame());
            if (ride) ride->BeforeFrame();
            engine->Step();
        }
    }
    // Returns at once without a frame if the condition already holds, and gives false if the
    // window closes first. The condition is asked once more at the end, so success on the very
    // last frame counts.
    bool Until(const std::function<bool()>& done, int frames = 1200) {
        for (int i = 0; i < frames && !done(); ++i) {
            if (!window->BeforeFrame()) return false;
            if (ride) ride->BeforeFrame();
            engine->Step();
        }
        return done();
    }

    // The screen as it stands after a frame (so the layout and the texts are up to date).
    void Look(const std::string& screen) {
        Frames(2);
        auto found = check->Check();
        problems[screen] = found;
        order.push_back(screen);
        if (!shots.empty()) {
            window->Draw();
            std::string file = screen;
            // Makes the name fit for a file: "Garage, a rented car" becomes Garage__a_rented_car.
            for (char& c : file)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            std::filesystem::create_directories(shots);
            window->SaveScreenshot(shots /
                                   (Name(::testing::TestParamInfo<Shape>(GetParam(), 0)) + "_" + file + ".png"));
        }
    }

    // Null if the scene is not loaded.
    GameObject* Find(const std::string& scene, const std::string& path) {
        Scene* s = SceneManager::GetSceneByName(scene);
        return s ? s->Find(path) : nullptr;
    }

    // The menu up with the loading window gone, after the age question and the loading window.
    void ToMenu() {
        // A reference to the static handle, so the waits below see the loader once start-up has
        // set it.
        auto& loader = Game::SceneLoader::_instance;
        if (std::string(GetParam().language) == "Russian") {
            // Russian players are not asked (the start-up answers for them); the panel is looked at
            // all the same, in case it is ever shown.
            ASSERT_TRUE(Until([&] { return Window::CurrentWindow() && !loader->loadingWindow->IsShown(); }));
            loader->ageConsentPanel->SetActive(true);
            Look("AgeQuestion");
            loader->ageConsentPanel->SetActive(false);
        } else {
            ASSERT_TRUE(Until([&] { return loader && loader->ageConsentPanel->activeInHierarchy(); }));
            Look("AgeQuestion");
            // A tap at the button's place on the screen, not a direct call to its handler, so the
            // button has to be reachable there.
            EventSystem::Tap(EventSystem::Centre(EventSystem::ScreenRect(*loader->ageYesButton->gameObject())));
            ASSERT_TRUE(Until([&] { return Window::CurrentWindow() && !loader->loadingWindow->IsShown(); }));
        }
        // The loading window as every scene change shows it.
        Game::SceneLoader::ShowLoadingWindow();
        ASSERT_TRUE(app::ScreenRecord::IsPopUpShown("Loading"));
        Look("Loading");
        Game::SceneLoader::HideLoadingWindow();
    }

    // Money at the most a profile holds, every collectable counter in the thousands, a rented car
    // and a finished track.
    void MakeRich() {
        // Runs once the menu is up and before its windows are shown, so that they are filled from
        // these values.
        auto& profile = Game::GameData::CurrentProfile();
        profile.CityStorage().SetTotalMapCount(12345);
        profile.CityStorage().SetTotalCarCount(12345);
        // A running timer is what makes car 1 show as rented in the garage.
        profile.CarStorage()[1].RewardsTimer().Start();
        Preferences::SetInt(Configs::TrackData::CompleteKey(0), 1);
        // The same 31.5 seconds serve as the old record on the finish panels.
        Preferences::SetFloat(Configs::TrackData::BestTimeKey(0), 31.5f);
        // 2,147,483,647, ten digits and the widest amount an int can hold.
        profile.SetMoney(INT_MAX);
    }

    void WalkTheMenu() {
        // The cast gives null if another window, or none, came back, and the walk stops there.
        auto* garage = dynamic_cast<UI::Windows::Garage*>(Window::ShowWindow(WindowType::Garage));
        ASSERT_NE(garage, nullptr);
        garage->ShowCar(0);
        Look("Garage");
        garage->ShowCar(1);
        Look("Garage, a rented car");
        garage->ShowCar(2);
        Look("Garage, a locked car");
        auto* unlocks = garage->garageUnlocks.at(0).get();
        unlocks->Unlock();
        Look("Garage, a locked car's unlock options");
        unlocks->Unlock();
        auto* reward = Find("1_Menu", "RewardPopupGarage")->GetComponent<UI::Windows::RewardPopup>();
        reward->Show(2);
        Look("RewardPopup (garage)");
        reward->Cancel();
        garage->ShowCar(UI::Windows::GarageUnlocks::kReviewCarId);
        Look("Garage, the review offer");
        UI::Windows::Shop::ShopPopUp::Show();
        Look("ShopPopUp");
        UI::Windows::Shop::ShopPopUp::Hide();

        garage->ShowCar(0);
        garage->Tuning();
        auto* tuning = garage->tuning.get();
        ASSERT_NE(tuning, nullptr);
        // The names only label the screens; their order has to match the controller's tab numbers.
        const char* tabs[] = {"engine", "transmission", "chassis", "paint"};
        for (size_t tab = 0; tab < 4; ++tab) {
            tuning->tabController.SelectTab(tab);
            // Every line of the receipt with its priciest change.
            tuning->receiptTexts.Set(1, 4, 4, 4);
            Look(std::string("Tuning, the ") + tabs[tab] + " tab with the receipt");
        }
        garage->CancelTuning();

        auto* map = dynamic_cast<UI::Windows::Map*>(Window::ShowWindow(WindowType::Map));
        ASSERT_NE(map, nullptr);
        Look("Map");
        auto* details = map->mapCityDetails.get();
        details->Show(0);
        Look("Map, an open city's details");
        details->Show(1);
        Look("Map, a locked city's details");
        details->Unlock();
        Look("Map, a locked city's unlock options");
        auto* mapReward = Find("1_Menu", "RewardPopupMap")->GetComponent<UI::Windows::RewardPopup>();
        mapReward->Show(1);
        Look("RewardPopup (map)");
        mapReward->Cancel();
        // Started only after the locked views of city 1 have been looked at; from here on the city
        // counts as rented. Show is called again to fill the panel anew.
        Game::GameData::CurrentProfile().CityStorage()[1].RewardsTimer().Start();
        details->Show(1);
        Look("Map, a rented city's details");
        details->Cancel();

        Window::ShowWindow(WindowType::Career);
        Look("Career");
        Window::ShowWindow(WindowType::ModeSelection);
        Look("ModeSelection");
        Window::ShowWindow(WindowType::Multiplayer);
        Look("Multiplayer");
        // The widest name the field takes, with the caret after it.
        auto* field = Game::OnlineLobby::Instance->playerName->GetComponent<InputField>();
        ASSERT_NE(field, nullptr);
        field->Focus();
        // Emptied first so that the whole character limit is left for typing.
        field->textComponent->SetText("");
        // W is among the widest letters, so a full field of them is close to the worst case for
        // its width.
        field->Type(std::string(static_cast<size_t>(field->characterLimit), 'W'));
        Look("Multiplayer, typing the longest name");
        field->EndEdit();
        Window::ShowWindow(WindowType::Settings);
        Look("Settings");
        Window::ShowWindow(WindowType::Shop);
        Look("Shop");
        Window::ShowWindow(WindowType::Garage);
    }

    // Track 0 from its start panel through the extension offer to the failure panel, then both
    // kinds of finish panel, the pause and the exit confirmation.
    void WalkATrack() {
        auto track = Utils::Configs::ConfigLoader::Load<Configs::TrackData>(0);
        ASSERT_NE(track, nullptr);
        UI::Windows::CareerTrackDetails::StartTrack(*track);
        // A reference again: the instance appears only when the track's scene has loaded, which
        // the wait below allows up to 3600 frames for.
        auto& ui = UI::TrackUI::Instance;
        ASSERT_TRUE(Until([&] { return ui && ui->StartTrackPanel->activeInHierarchy(); }, 3600));
        Frames(150);  // the loading window gone
        Look("TrackUI, the start panel");
        ui->RunTrack();
        Frames(30);
        Look("TrackUI, running");
        ui->Pause();
        Look("TrackUI, the pause and exit confirmation");
        // Time has to run again, or the extension offer could not run out.
        ui->UnPause();
        ui->ShowAddTimePopup();
        ASSERT_TRUE(ui->AddTimePopup->activeInHierarchy());
        Look("TrackUI, the extension offer");
        // Nobody answers the offer, so it lapses into the failure panel by itself.
        ASSERT_TRUE(Until([&] { return ui->FailTrackPopup->activeInHierarchy(); }, 600));
        Look("TrackUI, the failure panel");
        // Put away by hand, or it would share the screen with the finish panel.
        ui->FailTrackPopup->SetActive(false);
        // The finish panels are called up directly with chosen times around the best of 31.5:
        // 29.25 beats it by 2.25 seconds, and 33.75 below misses it by as much.
        ui->ShowFinishPopup(track->TrackName, 29.25f, 31.5f, 1500, true);
        Look("TrackUI, the finish panel with a new record");
        ui->ShowFinishPopup(track->TrackName, 33.75f, 31.5f, 1500, false);
        Look("TrackUI, the finish panel without a record");
        ui->OnMenuClicked();
        // A current window means that the menu is back, from where free ride can start.
        ASSERT_TRUE(Until([&] { return Window::CurrentWindow() != nullptr; }, 3600));
    }

    // Free ride in city 0: the running display, the pause with its destinations, the confirmation.
    void WalkAFreeRide() {
        // Once set, Frames and Until also call the ride before each step, so this walk comes last.
        ride = app::FreeRide::Create(0, std::cerr);
        ASSERT_NE(ride, nullptr);
        ride->SetAutopilot(false);
        auto& game = UI::Windows::Game::Instance;
        ASSERT_TRUE(Until([&] { return game && game->IsShown(); }, 3600));
        Frames(200);
        Look("GameUI, running");
        // The banners over the city: a pick-up's, and a speed camera passed too slowly.
        auto& banner = Game::NotificationCams::Instance;
        ASSERT_TRUE(banner);
        // The banner's handlers are called directly with an object found in the scene, which saves
        // driving to one.
        banner->OnCollected(SceneManager::FindObjectOfType<Game::CollectableMoneyObject>());
        Look("GameUI, a pick-up's banner");
        banner->OnTooSlow(SceneManager::FindObjectOfType<Game::SpeedCam>());
        Look("GameUI, a speed camera's banner");
        game->Pause();
        Look("GameUI, the pause");
        // The confirmation belongs to the exit button it was opened from, here the second in the
        // list.
        game->Exit(game->exitButtons.at(1).get());
        Look("GameUI, the exit confirmation");
    }

    TempDir data;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<app::GameWindow> window;
    app::FontCache* fonts = nullptr;
    std::unique_ptr<ReadabilityCheck> check;
    std::unique_ptr<app::FreeRide> ride;
    std::filesystem::path shots;
    std::map<std::string, std::vector<ReadabilityCheck::Problem>> problems;
    // The screens in the order they were visited, which the map, sorted by name, does not keep.
    std::vector<std::string> order;
};

// The profile is filled only after the menu is up, and the track and the ride both start from the
// menu.
TEST_P(ReadableScreensTest, EveryTextFitsAndReads) {
    ToMenu();
    MakeRich();
    WalkTheMenu();
    WalkATrack();
    WalkAFreeRide();
    size_t total = 0;
    std::string counts;
    for (const std::string& screen : order) {
        auto& found = problems[screen];
        total += found.size();
        // Screens without problems are listed too, so the output shows what was looked at.
        counts += "  " + screen + ": " + std::to_string(found.size()) + "\n";
        for (auto& p : found) ADD_FAILURE() << screen << ": " << p.path << " \"" << p.text << "\" " << p.what;
    }
    // A complete walk looks at 37 screens. The floor keeps an empty list of problems from passing
    // when few screens were visited.
    EXPECT_GE(order.size(), 30u);
    std::cout << "problems per screen (" << total << " in all):\n" << counts;
}

// Two languages at three sizes make six runs, each with a fresh engine, window and preferences
// folder.
INSTANTIATE_TEST_SUITE_P(Screens, ReadableScreensTest,
                         ::testing::Values(Shape{"English", 1280, 720}, Shape{"English", 800, 600},
                                           Shape{"Russian", 1280, 720}, Shape{"Russian", 800, 600},
                                           // A wide phone: the bar and the buttons keep to the edges.
                                           Shape{"English", 1680, 720}, Shape{"Russian", 1680, 720}),
                         Name);

}  // namespace
}  // namespace cd::test
