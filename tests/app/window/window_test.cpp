#include "ui/windows/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

#include "app/app_paths.h"
#include "app/free_ride.h"
#include "app/run_command.h"
#include "app/screen_record.h"
#include "app/window/draw_batch.h"
#include "app/window/font_cache.h"
#include "app/window/game_window.h"
#include "app/window/interface_view.h"
#include "app/window/sprite_look.h"
#include "app/window/world_view.h"
#include "game/car_spawner.h"
#include "game/collectable_money_object.h"
#include "game/collectable_object.h"
#include "game/notification_cams.h"
#include "online/online_lobby.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/io/preferences.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/vehicle/mobile_controls.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/check_point_trigger.h"
#include "race/check_points_mode.h"
#include "race/mission_controller.h"
#include "scene_flow/scene_loader.h"
#include "support/test_support.h"
#include "ui/windows/garage.h"
#include "ui/windows/garage_selectable.h"
#include "ui/windows/navigation.h"
#include "ui/windows/navigation_button.h"
#include "window_fixture.h"

namespace cd::test {
namespace {

using app::GameWindow;
using app::WindowOptions;
using WindowTest = WindowFixture;

// The interface as the 2D view draws it and as the 3D view draws it over its picture: the same
// faces in the same places, taking the same taps.
class InBothViews : public WindowFixture, public ::testing::WithParamInterface<app::ViewKind> {
protected:
    InBothViews() : WindowFixture(GetParam()) {}
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(window->view(), GetParam());
    }
};
INSTANTIATE_TEST_SUITE_P(Views, InBothViews, ::testing::Values(app::ViewKind::TwoD, app::ViewKind::ThreeD),
                         [](const auto& info) { return info.param == app::ViewKind::TwoD ? "TwoD" : "ThreeD"; });

UI::Windows::Navigation* Bar() { return SceneManager::FindObjectOfType<UI::Windows::Navigation>(); }

TEST_P(InBothViews, TheMenuShowsTheBarsButtonsAndCountersWhereTheLayoutPutsThem) {
    ToMenu();
    Surface shot;
    Shot(shot);
    ASSERT_EQ(shot.s->w, 1280);
    ASSERT_EQ(shot.s->h, 720);
    auto* bar = Bar();
    ASSERT_NE(bar, nullptr);
    for (auto* button : {bar->garage.get(), bar->modeselection.get(), bar->settings.get(), bar->shop.get()}) {
        auto& item = button->Item();
        Image* image = item.IsActive() ? item.active.get() : item.normal.get();
        ASSERT_NE(image, nullptr);
        SDL_FRect r = WindowRectOf(*image->gameObject());
        SCOPED_TRACE(button->gameObject()->name());
        // Just inside the frame at the top corners (the label sits low), and just outside the rect.
        SDL_Color face = Expected(*image);
        EXPECT_TRUE(Near(shot.At(static_cast<int>(r.x) + 5, static_cast<int>(r.y) + 5), face));
        EXPECT_TRUE(Near(shot.At(static_cast<int>(r.x + r.w) - 6, static_cast<int>(r.y) + 5), face));
        EXPECT_FALSE(Near(shot.At(static_cast<int>(r.x) - 3, static_cast<int>(r.y) + 5), face, 8));
    }

    // The money counter: its digits drawn with the same font at the same size, where its rect is.
    Text* money = bar->moneyText.get();
    ASSERT_FALSE(money->text().empty());
    SDL_FRect r = WindowRectOf(*money->gameObject());
    int px = static_cast<int>(std::lround(money->fontSizeUsed() * money->gameObject()->transform()->lossyScale().y));
    TTF_Font* font = TTF_OpenFont(app::FontCache::BundledFont().c_str(), px);
    ASSERT_NE(font, nullptr);
    SDL_Surface* expected = TTF_RenderUTF8_Blended(font, money->text().c_str(), {255, 255, 255, 255});
    TTF_CloseFont(font);
    ASSERT_NE(expected, nullptr);
    // Ink: pixels of the text's colour; in the screenshot counted inside the text's rect.
    SDL_Color ink = app::ToSdl(money->color());
    int drawnInk = 0, left = 1 << 30, right = -1;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
            if (Near(shot.At(x, y), ink, 12)) {
                ++drawnInk;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(expected, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(expected);
    int expectedInk = 0, eLeft = 1 << 30, eRight = -1;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
            if (static_cast<Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3] > 240) {
                ++expectedInk;
                eLeft = std::min(eLeft, x);
                eRight = std::max(eRight, x);
            }
    SDL_FreeSurface(rgba);
    ASSERT_GT(expectedInk, 20);
    EXPECT_NEAR(drawnInk, expectedInk, expectedInk * 0.15);
    EXPECT_NEAR(right - left, eRight - eLeft, 2);
}

TEST_P(InBothViews, AClickTapsTheButtonUnderItAndAHiddenButtonTakesNone) {
    auto& loader = Game::SceneLoader::_instance;
    ASSERT_TRUE(engine->RunUntil([&] { return loader && loader->ageConsentPanel->activeInHierarchy(); }, 600));
    Button* yes = loader->ageYesButton.get();
    int taps = 0;
    auto id = yes->onClick.SubscribeUnowned([&] { ++taps; });
    Click(*yes->gameObject());
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(Preferences::GetBool("AgeConsentAsked", false));
    Frames(2);
    ASSERT_FALSE(yes->gameObject()->activeInHierarchy());
    Click(*yes->gameObject());
    EXPECT_EQ(taps, 1);
    yes->onClick.Unsubscribe(id);

    Seconds(3.0);
    auto* bar = Bar();
    ASSERT_NE(bar, nullptr);
    Click(*bar->settings->gameObject());
    ASSERT_NE(UI::Windows::Window::CurrentWindow(), nullptr);
    EXPECT_EQ(UI::Windows::Window::CurrentWindow()->WindowType(), UI::Windows::WindowType::Settings);
}

TEST_F(WindowTest, HeldKeysDriveTheCarAndTheCityMovesUnderIt) {
    VehicleCar* car = EnterCity();
    ASSERT_NE(car, nullptr);
    Surface before;
    Shot(before);
    glm::vec3 from = car->transform()->position();

    Key(SDL_SCANCODE_UP, true);
    Seconds(1.0);
    EXPECT_GT(car->speed(), 0.0f);
    Key(SDL_SCANCODE_UP, false);
    Frame();
    EXPECT_EQ(VehicleRegistry::ThrottleInput(), 0.0f);
    EXPECT_GT(glm::length(car->transform()->position() - from), 1.0f);

    Surface after;
    Shot(after);
    int changed = 0;
    for (int y = 0; y < after.s->h; y += 4)
        for (int x = 0; x < after.s->w; x += 4)
            if (!Near(before.At(x, y), after.At(x, y), 0)) ++changed;
    EXPECT_GT(changed, 100);
}

// The on-screen pedals and steering under the mouse or fingers drive the car, as on the phone.
TEST_F(WindowTest, TheOnScreenPedalsAndSteeringDriveTheCarUnderTheMouseAndFingers) {
    VehicleCar* car = EnterCity();
    ASSERT_NE(car, nullptr);
    auto* controls = SceneManager::FindObjectOfType<MobileControls>();
    ASSERT_NE(controls, nullptr);
    GameObject& throttle = *controls->throttle->gameObject();
    GameObject& brake = *controls->brake->gameObject();
    GameObject& right = *controls->right->gameObject();

    // The pedals look apart: their faces in other colours, the throttle's plate tall and narrow,
    // the brake's broad.
    Surface shot;
    Shot(shot);
    auto face = [&](const GameObject& go) {
        SDL_FRect r = WindowRectOf(go);
        return shot.At(static_cast<int>(r.x) + 6, static_cast<int>(r.y) + 6);
    };
    auto plate = [&](const GameObject& go) {  // the extent of the light plate on the face
        SDL_FRect r = WindowRectOf(go);
        int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                if (Near(shot.At(x, y), {255, 255, 255, 255}, 10)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        return glm::vec2(x1 - x0, y1 - y0);
    };
    EXPECT_FALSE(Near(face(throttle), face(brake), 40));
    glm::vec2 t = plate(throttle), b = plate(brake);
    EXPECT_GT(t.y, t.x * 1.5f) << "a tall throttle";
    EXPECT_GT(b.x, b.y * 1.2f) << "a broad brake";

    // The mouse held on the throttle: it drives, and the pedal shows pressed.
    SDL_Color idle = face(throttle);
    Mouse(SDL_MOUSEBUTTONDOWN, throttle);
    Seconds(1.0);
    EXPECT_TRUE(controls->throttle->pressed());
    EXPECT_GT(car->speed(), 5.0f);
    Surface held;
    Shot(held);
    SDL_FRect r = WindowRectOf(throttle);
    EXPECT_FALSE(Near(held.At(static_cast<int>(r.x) + 6, static_cast<int>(r.y) + 6), idle, 10));
    Mouse(SDL_MOUSEBUTTONUP, throttle);
    Frames(2);
    EXPECT_EQ(VehicleRegistry::ThrottleInput(), 0.0f);

    // Two fingers at once: throttle and right.
    float heading = glm::degrees(glm::eulerAngles(car->transform()->rotation()).y);
    Finger(SDL_FINGERDOWN, 3, throttle);
    Finger(SDL_FINGERDOWN, 4, right);
    Seconds(0.5);
    EXPECT_EQ(car->input().throttle, 1.0f);
    EXPECT_EQ(car->input().steer, 1.0f);
    EXPECT_NE(glm::degrees(glm::eulerAngles(car->transform()->rotation()).y), heading);
    Finger(SDL_FINGERUP, 4, right);
    Finger(SDL_FINGERUP, 3, throttle);
    Frames(2);
    EXPECT_EQ(car->input().throttle, 0.0f);
    EXPECT_EQ(car->input().steer, 0.0f);
    EXPECT_FALSE(controls->throttle->pressed());
}

// A pick-up's banner in the city: "+200" with the money icon over the city, gone again after its
// time, in the window as in the interface's state.
TEST_F(WindowTest, APickUpsBannerShowsAndGoesAgainAfterItsTime) {
    VehicleCar* car = EnterCity();
    ASSERT_NE(car, nullptr);
    auto& banner = Game::NotificationCams::Instance;
    ASSERT_TRUE(banner);
    auto* money = SceneManager::FindObjectOfType<Game::CollectableMoneyObject>();
    ASSERT_NE(money, nullptr);
    Text* text = banner->successText.get();
    Image* icon = banner->icon.get();
    auto ink = [&](Surface& shot, const SDL_FRect& r) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                n += Near(shot.At(x, y), app::ToSdl(text->color()), 12);
        return n;
    };
    Surface before;
    Shot(before);

    banner->OnCollected(money);
    SDL_FRect textRect = WindowRectOf(*text->gameObject()), iconRect = WindowRectOf(*icon->gameObject());
    ASSERT_GT(textRect.w, 0.0f);
    Surface shown;
    Shot(shown);
    EXPECT_GT(ink(shown, textRect), ink(before, textRect) + 50) << "the amount's digits";
    int ix = static_cast<int>(iconRect.x + iconRect.w / 2), iy = static_cast<int>(iconRect.y + iconRect.h / 2);
    EXPECT_TRUE(Near(shown.At(ix, iy), Expected(*icon)));
    EXPECT_FALSE(app::ScreenRecord::VisibleTexts("+200").empty());

    Seconds(2.1);
    Surface gone;
    Shot(gone);
    EXPECT_LE(ink(gone, textRect), ink(before, textRect) + 5);
    EXPECT_FALSE(Near(gone.At(ix, iy), Expected(*icon)));
    EXPECT_TRUE(app::ScreenRecord::VisibleTexts("+200").empty());
}

// The city from above shows its buildings as roofs and the route's current gate as a gate.
TEST_F(WindowTest, TheCityShowsItsBuildingsAndTheGateOfTheRouteDriven) {
    VehicleCar* car = EnterCity();
    ASSERT_NE(car, nullptr);
    // The interface off, so only the city is drawn.
    for (Canvas* c : SceneManager::FindObjectsOfType<Canvas>()) c->SetEnabled(false);
    auto pixelAt = [&](Surface& shot, glm::vec3 world) {
        app::WorldView::Eye eye;
        EXPECT_TRUE(app::WorldView::EyeNow(Screen::width(), Screen::height(), eye));
        glm::vec2 p = app::WorldView::ToWindow(eye, {world.x, world.z});
        return shot.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };

    // A building ahead of the car: its roof, in the colour of its height.
    GameObject* building = SceneManager::GetActiveScene()->Find("Buildings/Building_000");
    ASSERT_NE(building, nullptr);
    auto* box = building->GetComponent<BoxCollider>();
    ASSERT_TRUE(box && !box->isTrigger());
    glm::vec3 at = building->transform()->position();
    PutCar(*car, at - glm::vec3(0, 0, 45));
    Surface city;
    Shot(city);
    EXPECT_TRUE(Near(pixelAt(city, at), app::ToSdl(app::WorldView::RoofColor(box->size().y)), 3));

    // The gate of the route the waypoint marker points along: in the gate's colour, its posts at
    // the ends of its bar.
    BoxCollider* bar = CurrentGateBar();
    ASSERT_NE(bar, nullptr);
    glm::vec3 centre = bar->worldShape().center;
    PutCar(*car, centre - glm::vec3(0, centre.y, 30));
    Surface race;
    Shot(race);
    SDL_Color gateColour = app::ToSdl(app::WorldView::kGate);
    EXPECT_TRUE(Near(pixelAt(race, centre), gateColour, 3));
    glm::vec3 side = bar->transform()->right() * (bar->size().x * 0.5f);
    EXPECT_TRUE(Near(pixelAt(race, centre + side), gateColour, 3));
    EXPECT_TRUE(Near(pixelAt(race, centre - side), gateColour, 3));
}

// Every menu window, reached by clicks in the window: each button that is shown and interactable
// takes a click anywhere on its face (nothing else is drawn over it), and the face shows in the
// colour of the picture drawn on top there.
TEST_P(InBothViews, EachMenuWindowsButtonsTakeClicksOnTheirWholeFaceAndShowTheirColours) {
    ToMenu();
    auto clickText = [&](const std::string& text) {
        auto found = app::ScreenRecord::VisibleTexts(text);
        ASSERT_FALSE(found.empty()) << "no \"" << text << "\" on the screen";
        Click(*found.back()->gameObject());
        Frames(3);
    };
    auto check = [&](const std::string& screen) {
        SCOPED_TRACE(screen);
        std::vector<EventSystem::Widget> order = EventSystem::Widgets();
        Surface shot;
        Shot(shot);
        Rect whole{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        auto inside = [](const Rect& r, glm::vec2 p) { return EventSystem::Contains(r, p); };
        int buttons = 0;
        for (Button* b : SceneManager::FindObjectsOfType<Button>()) {
            Image* picture = b->image();
            auto drawn = std::find_if(order.begin(), order.end(), [&](auto& w) { return w.widget == picture; });
            if (!b->IsInteractable() || drawn == order.end()) continue;
            Rect r = EventSystem::ScreenRect(*b->gameObject());
            std::vector<glm::vec2> points = {EventSystem::Centre(r)};
            for (float fx : {0.2f, 0.8f})
                for (float fy : {0.2f, 0.8f}) points.push_back({r.x + r.width * fx, r.y + r.height * fy});
            for (glm::vec2 p : points) {
                if (!inside(whole, p) || (drawn->clip && !inside(*drawn->clip, p))) continue;
                EXPECT_EQ(EventSystem::ButtonAt(p), b) << b->gameObject()->Path() << " at " << p.x << ", " << p.y;
            }
            ++buttons;
            // Just inside each corner: the picture on top there, in its face's colour (or its edge's).
            for (glm::vec2 p :
                 {glm::vec2(r.x + 6, r.y + 6), glm::vec2(r.x + r.width - 7, r.y + 6),
                  glm::vec2(r.x + 6, r.y + r.height - 7), glm::vec2(r.x + r.width - 7, r.y + r.height - 7)}) {
                if (!inside(whole, p) || (drawn->clip && !inside(*drawn->clip, p))) continue;
                // A frame covers its border alone: inside it, what it frames is on top.
                auto covers = [&](const Image& image) {
                    Rect ir = EventSystem::ScreenRect(*image.gameObject());
                    if (!inside(ir, p)) return false;
                    if (app::SpriteLook::For(image.sprite()).shape != app::SpriteLook::Shape::Frame) return true;
                    float e = app::SpriteLook::kFrameWidth;
                    return p.x < ir.x + e || p.x >= ir.x + ir.width - e || p.y < ir.y + e ||
                           p.y >= ir.y + ir.height - e;
                };
                const Image* top = nullptr;
                for (auto it = order.rbegin(); it != order.rend() && !top; ++it)
                    if (auto* image = dynamic_cast<const Image*>(it->widget);
                        image && (!it->clip || inside(*it->clip, p)) && covers(*image))
                        top = image;
                ASSERT_NE(top, nullptr);
                if (top->color().a < 1.0f ||
                    app::SpriteLook::For(top->sprite()).shape == app::SpriteLook::Shape::Circle)
                    continue;
                Color face = app::InterfaceView::FaceColour(*top);
                SDL_Color at = shot.At(static_cast<int>(p.x), Screen::height() - 1 - static_cast<int>(p.y));
                EXPECT_TRUE(Near(at, app::ToSdl(face), 3) ||
                            Near(at, app::ToSdl(face * glm::vec4(0.7f, 0.7f, 0.7f, 1)), 3))
                    << b->gameObject()->Path() << ": " << top->gameObject()->Path() << " at " << p.x << ", " << p.y;
            }
        }
        EXPECT_GE(buttons, 5);
    };
    check("garage");
    clickText("Tuning");
    ASSERT_TRUE(SceneManager::GetSceneByName("1_Menu")->Find("MenuCanvas/Windows/Garage/Tuning")->activeInHierarchy());
    check("tuning");
    clickText("Back");
    clickText("Select mode");
    ASSERT_EQ(UI::Windows::Window::CurrentWindow()->WindowType(), UI::Windows::WindowType::ModeSelection);
    check("mode selection");
    clickText("MAP");
    ASSERT_EQ(UI::Windows::Window::CurrentWindow()->WindowType(), UI::Windows::WindowType::Map);
    check("map");
    clickText("Select mode");
    clickText("CAREER");
    ASSERT_EQ(UI::Windows::Window::CurrentWindow()->WindowType(), UI::Windows::WindowType::Career);
    check("career");
}

// The garage shows the car on display where the main camera sees the showroom, in its paint as
// it stands (a new colour shows on the next frame), and each thumbnail its own car.
TEST_F(WindowTest, TheGarageShowsTheCarOnDisplayInItsPaintAndEachThumbnailItsOwnCar) {
    ToMenu();
    auto* garage = dynamic_cast<UI::Windows::Garage*>(UI::Windows::Window::CurrentWindow());
    ASSERT_NE(garage, nullptr);
    auto paintOf = [&](int id) {
        return app::ToSdl(garage->cars[id]->GetComponentInChildren<MeshRenderer>(true)->sharedMaterial()->color());
    };
    // Around the spawn point as the camera sees it: the car stands there, above the floor.
    glm::vec3 floor = Camera::main()->WorldToScreenPoint(garage->spawnPoint->transform()->position());
    ASSERT_GT(floor.z, 0.0f);
    SDL_Rect room{static_cast<int>(floor.x) - Screen::width() / 4,
                  Screen::height() - static_cast<int>(floor.y) - Screen::height() / 3, Screen::width() / 2,
                  Screen::height() / 3};
    auto count = [](const Surface& shot, const SDL_Rect& r, SDL_Color c) {
        int n = 0;
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, shot.s->h); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, shot.s->w); ++x) n += Near(shot.At(x, y), c, 4);
        return n;
    };
    int shown = garage->Index();
    SDL_Color paint = paintOf(shown);
    Surface garageShot;
    Shot(garageShot);
    EXPECT_GT(count(garageShot, room, paint), room.w * room.h / 20) << "the car on display, in its paint";

    // The strip: every thumbnail shows its car's paint, and no two look alike inside their frames.
    std::vector<std::pair<int, SDL_Rect>> thumbs;
    for (auto& s : garage->selectables) {
        SDL_FRect r = WindowRectOf(*s->gameObject());
        int e = static_cast<int>(app::SpriteLook::kFrameWidth) + 1;
        thumbs.push_back({s->item.id,
                          {static_cast<int>(r.x) + e, static_cast<int>(r.y) + e, static_cast<int>(r.w) - 2 * e,
                           static_cast<int>(r.h) - 2 * e}});
    }
    ASSERT_EQ(thumbs.size(), garage->cars.size());
    for (auto& [id, r] : thumbs) {
        SCOPED_TRACE("car " + std::to_string(id));
        EXPECT_GT(count(garageShot, r, paintOf(id)), 100);
        for (auto& [other, o] : thumbs) {
            if (other <= id) continue;
            int differ = 0;
            for (int y = 0; y < std::min(r.h, o.h); ++y)
                for (int x = 0; x < std::min(r.w, o.w); ++x)
                    differ += !Near(garageShot.At(r.x + x, r.y + y), garageShot.At(o.x + x, o.y + y), 8);
            EXPECT_GT(differ, r.w * r.h / 25) << "car " << id << " and car " << other << " look alike";
        }
    }

    // The next car in place of the first.
    Click(*garage->right->gameObject());
    ASSERT_NE(garage->Index(), shown);
    Surface next;
    Shot(next);
    EXPECT_GT(count(next, room, paintOf(garage->Index())), room.w * room.h / 20);
    Click(*garage->left->gameObject());
    ASSERT_EQ(garage->Index(), shown);

    // A colour picked in the tuning's paint tab shows on the car at the next repaint.
    Click(*SceneManager::GetSceneByName("1_Menu")->Find("MenuCanvas/Windows/Garage/Select/Active/Tuning"));
    Click(*SceneManager::GetSceneByName("1_Menu")->Find("MenuCanvas/Windows/Garage/Tuning/Tabs/Paint"));
    GameObject* swatches = SceneManager::GetSceneByName("1_Menu")->Find("MenuCanvas/Windows/Garage/Tuning/Colors");
    ASSERT_TRUE(swatches->activeInHierarchy());
    Surface before;
    Shot(before);
    GameObject* pick = nullptr;
    for (auto& swatch : swatches->children())
        if (swatch->GetComponent<Button>() && !Near(app::ToSdl(swatch->GetComponent<Image>()->color()), paint, 30)) {
            pick = swatch.get();
            break;
        }
    ASSERT_NE(pick, nullptr);
    Click(*pick);
    SDL_Color picked = paintOf(shown);
    ASSERT_FALSE(Near(picked, paint, 30)) << "the swatch previews its colour on the model";
    Surface after;
    Shot(after);
    int gained = count(after, room, picked) - count(before, room, picked);
    int lost = count(before, room, paint) - count(after, room, paint);
    EXPECT_GT(gained, room.w * room.h / 40);
    EXPECT_GT(lost, room.w * room.h / 40);
    EXPECT_NEAR(gained, lost, room.w * room.h / 100) << "the same car, repainted";
    SDL_FRect swatch = WindowRectOf(*pick);
    EXPECT_TRUE(
        Near(after.At(static_cast<int>(swatch.x + swatch.w / 2), static_cast<int>(swatch.y + swatch.h / 2)), picked, 4))
        << "the swatch in the colour it gives";
}

// The age question reads clearly: its text and its answers' labels stand out from what is drawn
// behind them (a contrast of at least 4.5 to 1, as for body text on the web).
TEST_P(InBothViews, TheAgeQuestionAndItsAnswersReadClearlyOverWhatIsBehindThem) {
    auto& loader = Game::SceneLoader::_instance;
    ASSERT_TRUE(engine->RunUntil([&] { return loader && loader->ageConsentPanel->activeInHierarchy(); }, 600));
    Surface shot;
    Shot(shot);
    auto luminance = [](SDL_Color c) {
        auto channel = [](Uint8 v) {
            double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    int texts = 0;
    for (Text* text : loader->ageConsentPanel->GetComponentsInChildren<Text>()) {
        SCOPED_TRACE(text->gameObject()->Path());
        SDL_FRect r = WindowRectOf(*text->gameObject());
        // Behind the text: its rect's corner, where no letter reaches.
        SDL_Color behind = shot.At(static_cast<int>(r.x) + 4, static_cast<int>(r.y) + 4);
        double a = luminance(app::ToSdl(text->color())), b = luminance(behind);
        EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5);
        EXPECT_GE(text->fontSizeUsed() * text->gameObject()->transform()->lossyScale().y, 20.0f) << "big enough";
        ++texts;
    }
    EXPECT_EQ(texts, 3);
}

TEST_F(WindowTest, AResizeKeepsTheLayoutMatchedToTheCanvasScaler) {
    ToMenu();
    auto* bar = Bar();
    ASSERT_NE(bar, nullptr);
    GameObject* shop = bar->shop->gameObject();
    Rect wide = EventSystem::ScreenRect(*shop);
    // 4:3 at half the reference height: the whole reference fits at the width's ratio, and the
    // bar's buttons keep their distance from the top-right corner in the canvas's units.
    SDL_SetWindowSize(window->window(), 960, 720);
    window->FollowWindowSize();
    Frame();
    ASSERT_EQ(Screen::width(), 960);
    ASSERT_EQ(Screen::height(), 720);
    Rect narrow = EventSystem::ScreenRect(*shop);
    float s = 960.0f / 1920.0f;
    float s0 = 1280.0f / 1920.0f;
    EXPECT_NEAR(narrow.width, wide.width / s0 * s, 0.01f);
    EXPECT_NEAR(960.0f - (narrow.x + narrow.width), (1280.0f - (wide.x + wide.width)) / s0 * s, 0.01f);
    EXPECT_NEAR(720.0f - (narrow.y + narrow.height), (720.0f - (wide.y + wide.height)) / s0 * s, 0.01f);
    Surface shot;
    Shot(shot);
    ASSERT_EQ(shot.s->w, 960);
    auto& item = bar->shop->Item();
    Image* image = item.IsActive() ? item.active.get() : item.normal.get();
    SDL_FRect r = WindowRectOf(*image->gameObject());
    EXPECT_TRUE(Near(shot.At(static_cast<int>(r.x) + 5, static_cast<int>(r.y) + 5), Expected(*image)));
    // And a click there still lands on it.
    Click(*shop);
    EXPECT_EQ(UI::Windows::Window::CurrentWindow()->WindowType(), UI::Windows::WindowType::Shop);
}

// The lobby's name box is a field: tapped, it takes what the keyboard types (SDL's text input),
// Backspace takes a character back, Enter ends the typing, and connecting keeps the typed name.
TEST_F(WindowTest, TheLobbysNameBoxTakesTypingOnceTapped) {
    ToMenu();
    UI::Windows::Window::ShowWindow(UI::Windows::WindowType::Multiplayer);
    Frames(2);
    auto& lobby = Game::OnlineLobby::Instance;
    ASSERT_TRUE(lobby);
    Text* name = lobby->playerName.get();
    ASSERT_FALSE(name->text().empty());
    auto type = [](const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
        SDL_PushEvent(&e);
    };
    type("x");
    Frame();
    EXPECT_EQ(name->text().find('x'), std::string::npos) << "not tapped yet";
    Click(*name->gameObject());
    ASSERT_EQ(InputField::Focused(), name->GetComponent<InputField>());
    EXPECT_TRUE(SDL_IsTextInputActive());
    for (size_t i = 0; i < 40; ++i) {
        Key(SDL_SCANCODE_BACKSPACE, true);
        Key(SDL_SCANCODE_BACKSPACE, false);
    }
    Frame();
    EXPECT_EQ(name->text(), "");
    type("\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F W");
    Frame();
    EXPECT_EQ(name->text(), "\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F W");
    Key(SDL_SCANCODE_RETURN, true);
    Key(SDL_SCANCODE_RETURN, false);
    Frame();
    EXPECT_EQ(InputField::Focused(), nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive());
    Click(*lobby->connectButton->gameObject());
    EXPECT_EQ(Preferences::GetString("PlayerName"), "\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F W");
}

// The window closed by the player ends the run cleanly, the profile stored.
TEST(WindowRun, QuittingClosesTheWindowAndKeepsTheProfile) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir data;
    app::RunOptions options;
    options.dataDir = data.path().string();
    options.resources = SourceResourcesDir().string();
    options.ageAnswer = "yes";
    options.freeRide = 0;
    options.quiet = true;
    // The player closes the window the moment the autopilot has picked up the first thing.
    struct Quitter : app::FrontEnd {
        std::unique_ptr<GameWindow> window = std::make_unique<GameWindow>(WindowOptions{});
        SubscriptionId id = Game::CollectableObject::OnCollected.SubscribeUnowned([](Game::CollectableObject*) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        });
        ~Quitter() override { Game::CollectableObject::OnCollected.Unsubscribe(id); }
        bool BeforeFrame() override { return window->BeforeFrame(); }
        bool AfterFrame() override { return true; }
    };
    int rc = app::Run(options, [] { return std::make_unique<Quitter>(); });
    EXPECT_EQ(rc, 0);
    std::string stored = ReadFile(data / "prefs.json");
    EXPECT_NE(stored.find("\"Profile\""), std::string::npos);
    // One of the city's flag lists holds the pick-up.
    EXPECT_TRUE(std::regex_search(stored, std::regex(R"(Collected\\":\[[^\]]*true)"))) << stored;
}

// The bars, on the built binary: under a virtual X display and on the offscreen driver.
TEST(WindowBinary, AScreenshotOfTheMenuUnderXvfbAndOffscreen) {
    // On Xvfb SDL's software renderer, as on the offscreen driver: the virtual display's GL keeps
    // memory the sanitizer build would report.
    for (std::string prefix : {"xvfb-run -a env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ",
                               "env SDL_VIDEODRIVER=offscreen "}) {
        SCOPED_TRACE(prefix);
        TempDir data;
        auto shot = data / "S.png";
        std::string cmd = prefix + "SDL_AUDIODRIVER=dummy " + GameBinary().string() +
                          " play --quiet --age-answer yes --data-dir " + data.path().string() + " --screenshot " +
                          shot.string() + " --after 3 2>&1";
        int rc = std::system(cmd.c_str());
        ASSERT_EQ(rc, 0) << cmd;
        SDL_Surface* s = IMG_Load(shot.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 1280);
        EXPECT_EQ(s->h, 720);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        Uint32 first = static_cast<Uint32*>(rgba->pixels)[0];
        bool oneColour = true;
        for (int y = 0; y < rgba->h && oneColour; ++y)
            for (int x = 0; x < rgba->w; ++x)
                if (static_cast<Uint32*>(rgba->pixels)[y * rgba->w + x] != first) {
                    oneColour = false;
                    break;
                }
        SDL_FreeSurface(rgba);
        EXPECT_FALSE(oneColour);
    }
}

// With no display there is no window to see or close: play says so and stops, unless the run only
// takes a screenshot or SDL's offscreen driver is asked for.
TEST(WindowBinary, WithNoDisplayPlayStopsSayingSoButAScreenshotIsStillTaken) {
    TempDir data;
    std::string bare = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " +
                       GameBinary().string() + " play --quiet --age-answer yes --data-dir " + data.path().string();
    std::string out = (data / "out.txt").string();
    EXPECT_NE(std::system((bare + " --frames 5 >" + out + " 2>&1").c_str()), 0);
    EXPECT_NE(ReadFile(out).find("play: the window did not open: no display to show it on (none is set)"),
              std::string::npos)
        << ReadFile(out);
    auto shot = data / "S.png";
    EXPECT_EQ(std::system((bare + " --screenshot " + shot.string() + " --after 1 >" + out + " 2>&1").c_str()), 0)
        << ReadFile(out);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace cd::test
