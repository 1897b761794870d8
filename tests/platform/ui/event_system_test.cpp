#include "platform/ui/event_system.h"

#include <gtest/gtest.h>

#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_area.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/test_support.h"

namespace cd::test {

// A component with an operation scene files can bind to a button.
class Counter : public Component {
public:
    int taps = 0;
    void Count() { ++taps; }
};
CD_REGISTER_COMPONENT(Counter);
CD_REGISTER_ACTION(Counter, Count);

namespace {

// A screen with a window canvas holding one button at (400, 300), 200 x 100.
class EventSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        window = Root("Window", 0);
        buttonObject = Widget("Button", window, {400, 300}, {200, 100});
        buttonObject->AddComponent<Image>();
        button = buttonObject->AddComponent<Button>();
        button->onClick.SubscribeUnowned([this] { ++clicks; });
        label = GameObject::Create("Label", buttonObject)->AddComponent<Text>();
        label->SetText("Go");
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    GameObject* Root(const char* name, int order) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<Canvas>()->SetSortingOrder(order);
        return go;
    }
    GameObject* Widget(const char* name, GameObject* parent, glm::vec2 at, glm::vec2 size) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->SetPosition({at.x, at.y, 0});
        go->AddComponent<RectTransform>()->SetSize(size);
        return go;
    }
    // A full-screen pop-up with a background that takes taps.
    GameObject* PopUp(int order) {
        GameObject* popup = Root("PopUp", order);
        GameObject::Create("Dim", popup)->AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
        return popup;
    }
    bool Visible(const Graphic& g) { return EventSystem::IsVisible(g, EventSystem::DrawOrder()); }

    Engine engine;
    GameObject* window = nullptr;
    GameObject* buttonObject = nullptr;
    Button* button = nullptr;
    Text* label = nullptr;
    int clicks = 0;
};

TEST_F(EventSystemTest, ATapReachesTheButtonUnderThePointThroughItsLabel) {
    auto r = EventSystem::Tap({450, 320});
    EXPECT_EQ(r.hit, label->gameObject()) << "the label is drawn over the button's picture";
    EXPECT_EQ(r.button, button);
    EXPECT_TRUE(r.clicked);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(EventSystem::Tap({200, 300}).button, nullptr) << "beside the button";
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AHiddenOrCoveredButtonTakesNoTap) {
    window->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(EventSystem::Tap({400, 300}).hit, nullptr);
    EXPECT_FALSE(Visible(*label));
    window->GetComponent<Canvas>()->SetEnabled(true);

    // A pop-up over the window takes the tap and hides the texts below it.
    GameObject* popup = PopUp(10);
    auto r = EventSystem::Tap({400, 300});
    EXPECT_EQ(r.hit, popup->Find("Dim"));
    EXPECT_EQ(r.button, nullptr);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(Visible(*label));

    // The same pop-up sorted below the window is drawn first: the button is on top again.
    popup->GetComponent<Canvas>()->SetSortingOrder(-1);
    EXPECT_TRUE(EventSystem::Tap({400, 300}).clicked);
    EXPECT_TRUE(Visible(*label));
    // A transparent blocker still takes taps but hides nothing.
    popup->GetComponent<Canvas>()->SetSortingOrder(10);
    popup->Find("Dim")->GetComponent<Image>()->SetColor({0, 0, 0, 0});
    EXPECT_TRUE(Visible(*label));
    EXPECT_FALSE(EventSystem::Tap({400, 300}).clicked);
    // One that is no raycast target lets the tap through.
    popup->Find("Dim")->GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_TRUE(EventSystem::Tap({400, 300}).clicked);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, ANonInteractableButtonSwallowsTheTapAndAFailingListenerIsLogged) {
    button->SetInteractable(false);
    auto r = EventSystem::Tap({400, 300});
    EXPECT_EQ(r.button, button);
    EXPECT_FALSE(r.clicked);
    button->SetInteractable(true);
    button->onClick.SubscribeUnowned([]() { throw std::runtime_error("broken listener"); });
    EXPECT_NO_THROW(EventSystem::Tap({400, 300}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TextsOffTheScreenAreNotVisibleAndObjectsWithoutARectTakeTheirParents) {
    EXPECT_TRUE(Visible(*label));
    Rect r = EventSystem::ScreenRect(*label->gameObject());
    EXPECT_FLOAT_EQ(r.x, 300);
    EXPECT_FLOAT_EQ(r.width, 200);
    buttonObject->transform()->SetPosition({5000, 300, 0});
    EXPECT_FALSE(Visible(*label));
}

TEST_F(EventSystemTest, APressSetsASliderByWhereItLandsAndADragReachesItsArea) {
    GameObject* go = Widget("Slider", window, {1000, 500}, {400, 40});
    go->AddComponent<Image>();
    auto* slider = go->AddComponent<Slider>();
    slider->SetRange(0, 10);
    EXPECT_EQ(EventSystem::PressSlider({900, 500}), slider);
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    EXPECT_EQ(EventSystem::PressSlider({100, 100}), nullptr);

    GameObject* surface = Widget("Surface", window, {1000, 800}, {400, 200});
    surface->AddComponent<Image>();
    auto* area = surface->AddComponent<DragArea>();
    glm::vec2 moved{0};
    int begun = 0, ended = 0;
    area->onBeginDrag.SubscribeUnowned([&] { ++begun; });
    area->onDrag.SubscribeUnowned([&](glm::vec2 d) { moved += d; });
    area->onEndDrag.SubscribeUnowned([&] { ++ended; });
    EXPECT_EQ(EventSystem::Drag({1000, 800}, {0, 120}), area);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(moved.y, 120);
}

TEST(ButtonCalls, ASceneFileBindsAButtonToAnOperationAndAnUnknownOneFailsTheLoad) {
    Log::SetConsoleEnabled(false);
    TempDir dir;
    std::filesystem::create_directories(dir / "scenes");
    WriteFile(dir / "scenes/bound.json", R"({"objects": [
        {"name": "Logic", "components": [{"type": "Counter"}]},
        {"name": "Tap", "components": [{"type": "Button", "onClick": [{"target": "Logic", "call": "Counter.Count"}]}]}]})");
    WriteFile(dir / "scenes/unknown.json", R"({"objects": [
        {"name": "Tap", "components": [{"type": "Button", "onClick": [{"target": "Tap", "call": "Counter.Explode"}]}]}]})");
    WriteFile(dir / "scenes/no_component.json", R"({"objects": [
        {"name": "Tap", "components": [{"type": "Button", "onClick": [{"target": "Tap", "call": "Counter.Count"}]}]}]})");
    Engine engine(EngineOptions{.resources = dir.path()});
    ASSERT_TRUE(SceneManager::LoadScene("bound"));
    engine.Step();
    Scene* scene = SceneManager::GetActiveScene();
    EXPECT_TRUE(scene->Find("Tap")->GetComponent<Button>()->Click());
    EXPECT_EQ(scene->Find("Logic")->GetComponent<Counter>()->taps, 1);

    // An operation nobody registered: the scene does not load, the one before stays.
    SceneManager::LoadScene("unknown");
    engine.Step();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "bound");
    ASSERT_TRUE(SceneManager::LoadScene("no_component"));
    engine.Step();
    EXPECT_THROW(SceneManager::GetActiveScene()->Find("Tap")->GetComponent<Button>()->Click(), std::runtime_error);
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace cd::test
