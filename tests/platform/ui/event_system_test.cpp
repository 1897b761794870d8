/*
 * Sends taps, presses and drags at screen points and checks which object is hit, which button,
 * slider or drag area answers, and whether a click results. The fixture sets up a window canvas
 * with one labelled button and counts its clicks; tests add pop-ups, sliders or drag surfaces to
 * compete for the same point. Simple calls such as Tap do a whole gesture at once, while the
 * pointer calls follow one pointer id from down through moves to up. The last test builds its own
 * engine and loads button bindings from scene files.
 */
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
// The registered names are what the scene files further down use: "Counter" as a component type
// and "Counter.Count" as a call.
CD_REGISTER_COMPONENT(Counter);
CD_REGISTER_ACTION(Counter, Count);

namespace {

// A screen with a window canvas holding one button at (400, 300), 200 x 100.
class EventSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        window = Root("Window", 0);
        // The position is the centre, so the button covers 300 to 500 across and 250 to 350 up.
        // The points used by the tests follow from this.
        buttonObject = Widget("Button", window, {400, 300}, {200, 100});
        buttonObject->AddComponent<Image>();
        button = buttonObject->AddComponent<Button>();
        button->onClick.SubscribeUnowned([this] { ++clicks; });
        // The label gets no RectTransform, so it takes the button's rectangle and lies over the
        // whole of it.
        label = GameObject::Create("Label", buttonObject)->AddComponent<Text>();
        label->SetText("Go");
    }
    // The console switch is static and would stay off for later tests if it were not restored.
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
        // Dim has no RectTransform and neither has the pop-up's root, which is what makes it cover
        // the full screen.
        GameObject::Create("Dim", popup)->AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
        return popup;
    }
    // Fetches the draw order anew on each call, so a sorting order or colour changed just before
    // is taken into account.
    bool Visible(const Graphic& g) { return EventSystem::IsVisible(g, EventSystem::DrawOrder()); }

    Engine engine;
    GameObject* window = nullptr;
    GameObject* buttonObject = nullptr;
    Button* button = nullptr;
    Text* label = nullptr;
    int clicks = 0;
};

TEST_F(EventSystemTest, ATapReachesTheButtonUnderThePointThroughItsLabel) {
    // The topmost graphic under the point is the label, which has no button itself; the button is
    // found on its parent.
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
    // This is the first click of the test; the blocked taps before it left the count at 0.
    EXPECT_TRUE(EventSystem::Tap({400, 300}).clicked);
    EXPECT_TRUE(Visible(*label));
    // A transparent blocker still takes taps but hides nothing.
    popup->GetComponent<Canvas>()->SetSortingOrder(10);
    // Alpha 0 separates the two questions: visibility looks at what is painted over the label,
    // while a tap stops at a raycast target whatever its colour.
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
    // The result still names the button although it did not click, which lets a caller tell a
    // refusing button from an empty spot.
    EXPECT_EQ(r.button, button);
    EXPECT_FALSE(r.clicked);
    button->SetInteractable(true);
    button->onClick.SubscribeUnowned([]() { throw std::runtime_error("broken listener"); });
    // The exception from the listener does not get out of Tap, and the counting listener runs too.
    // The refused tap before it added nothing, hence one click.
    EXPECT_NO_THROW(EventSystem::Tap({400, 300}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TextsOffTheScreenAreNotVisibleAndObjectsWithoutARectTakeTheirParents) {
    EXPECT_TRUE(Visible(*label));
    Rect r = EventSystem::ScreenRect(*label->gameObject());
    // This is the parent's rectangle: 400 - 200/2 = 300.
    EXPECT_FLOAT_EQ(r.x, 300);
    EXPECT_FLOAT_EQ(r.width, 200);
    // Moving the button takes the label along, far beyond the right edge of the screen.
    buttonObject->transform()->SetPosition({5000, 300, 0});
    EXPECT_FALSE(Visible(*label));
}

TEST_F(EventSystemTest, APressSetsASliderByWhereItLandsAndADragReachesItsArea) {
    GameObject* go = Widget("Slider", window, {1000, 500}, {400, 40});
    go->AddComponent<Image>();
    auto* slider = go->AddComponent<Slider>();
    slider->SetRange(0, 10);
    // The slider runs from 800 to 1200, so 900 is a quarter of the way and gives 2.5 in a range of
    // 0 to 10.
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
    // One call performs the full gesture: it begins, moves by the given amount and ends, so begun
    // and ended are both 1 afterwards.
    EXPECT_EQ(EventSystem::Drag({1000, 800}, {0, 120}), area);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(moved.y, 120);
}

// A pointer held on a button holds it while it stays over it; lifting it there is the tap.
TEST_F(EventSystemTest, AHeldPointerPressesTheButtonUntilItIsLiftedOrSlidesOff) {
    // The id ties the calls of one gesture together and can be used again once the pointer is up.
    const EventSystem::PointerId finger = 7;
    EventSystem::PointerDown(finger, {420, 310});
    EXPECT_TRUE(button->pressed());
    EXPECT_TRUE(button->IsHeld());
    EXPECT_EQ(EventSystem::HeldButton(finger), button);
    EXPECT_EQ(clicks, 0) << "a press alone is no tap";

    // Off the button: let go; back on: pressed again; lifted there: the tap.
    EventSystem::PointerMove(finger, {800, 300});
    EXPECT_FALSE(button->pressed());
    // The pointer never went up, so coming back over the button it was pressed on presses it
    // again, without a new PointerDown.
    EventSystem::PointerMove(finger, {390, 290});
    EXPECT_TRUE(button->pressed());
    auto r = EventSystem::PointerUp(finger, {390, 290});
    EXPECT_TRUE(r.clicked);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed());
    EXPECT_FALSE(EventSystem::IsPointerDown(finger));

    // Lifted beside it: no tap. A press on nothing holds nothing.
    EventSystem::PointerDown(finger, {420, 310});
    EXPECT_FALSE(EventSystem::PointerUp(finger, {800, 300}).clicked);
    EventSystem::PointerDown(finger, {50, 50});
    EXPECT_EQ(EventSystem::HeldButton(finger), nullptr);
    // Both halves count: the earlier press ended beside the button, this one began beside it, and
    // neither clicks.
    EXPECT_FALSE(EventSystem::PointerUp(finger, {420, 310}).clicked) << "a tap needs the press on the button";
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TwoPointersHoldTwoButtonsAndTheButtonCountsBoth) {
    GameObject* other = Widget("Other", window, {1200, 300}, {200, 100});
    other->AddComponent<Image>();
    auto* second = other->AddComponent<Button>();
    // Three pointers are down at once: the mouse and finger 2 on the first button, finger 1 on the
    // second.
    EventSystem::PointerDown(EventSystem::kMouse, {400, 300});
    EventSystem::PointerDown(1, {1200, 300});
    EventSystem::PointerDown(2, {410, 310});  // a second finger on the first button
    EXPECT_TRUE(button->pressed());
    EXPECT_TRUE(second->pressed());
    EventSystem::PointerUp(EventSystem::kMouse, {400, 300});
    EXPECT_TRUE(button->pressed()) << "the other finger still holds it";
    EventSystem::PointerUp(2, {410, 310});
    EXPECT_FALSE(button->pressed());
    EXPECT_TRUE(second->pressed());
    // Each lift over the first button was a tap of its own, the mouse's even while finger 2 still
    // held it.
    EXPECT_EQ(clicks, 2);

    // Losing the focus lets go of everything, with no tap.
    EventSystem::PointerDown(3, {400, 300});
    // Finger 1 is still down from before, so this has to release two pointers on two buttons.
    EventSystem::CancelPointers();
    EXPECT_FALSE(button->pressed());
    EXPECT_FALSE(second->pressed());
    EXPECT_FALSE(EventSystem::IsPointerDown(1));
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, AHeldButtonStopsActingWhenHiddenAndACoveredOneTakesNoPress) {
    EventSystem::PointerDown(1, {400, 300});
    // Hiding the canvas does not lift the pointer. pressed() follows the pointer, while IsHeld()
    // also asks whether the button can act, so it recovers once the canvas is back.
    window->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_TRUE(button->pressed()) << "the finger is still down";
    EXPECT_FALSE(button->IsHeld()) << "but a hidden button does nothing";
    window->GetComponent<Canvas>()->SetEnabled(true);
    EXPECT_TRUE(button->IsHeld());
    EventSystem::PointerUp(1, {400, 300});

    PopUp(10);
    EventSystem::PointerDown(1, {400, 300});
    EXPECT_FALSE(button->pressed()) << "the pop-up took the press";
    EventSystem::PointerUp(1, {400, 300});
    // The click comes from the first press, lifted after the canvas was enabled again; the press
    // on the pop-up adds none.
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AHeldPointerDragsTheSliderAndAMovingPressBecomesADragThatTapsNothing) {
    GameObject* go = Widget("Slider", window, {1000, 500}, {400, 40});
    go->AddComponent<Image>();
    auto* slider = go->AddComponent<Slider>();
    // The slider spans 800 to 1200 and keeps its default range of 0 to 1. This is its left end;
    // 1100 gives 300/400 = 0.75, and 1300 lies past the right end and is held at 1.
    EventSystem::PointerDown(1, {800, 500});
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    EventSystem::PointerMove(1, {1100, 900});  // anywhere along it, off it too
    // The height of 900 is far off the slider: once pressed, it keeps following the pointer's x.
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EventSystem::PointerUp(1, {1300, 900});
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);

    // A button on a drag area: a press that moves far enough is the area's drag, not a tap.
    GameObject* surface = Widget("Surface", window, {1000, 800}, {600, 200});
    surface->AddComponent<Image>();
    auto* area = surface->AddComponent<DragArea>();
    // The item is a child of the surface, so a press on it concerns both the item's button and the
    // drag area above it.
    GameObject* item = Widget("Item", surface, {1000, 800}, {100, 100});
    item->AddComponent<Image>();
    auto* itemButton = item->AddComponent<Button>();
    int itemClicks = 0;
    itemButton->onClick.SubscribeUnowned([&] { ++itemClicks; });
    float moved = 0;
    area->onDrag.SubscribeUnowned([&](glm::vec2 d) { moved += d.x; });
    EventSystem::PointerDown(1, {1000, 800});
    EXPECT_TRUE(itemButton->pressed());
    EventSystem::PointerMove(1, {1003, 800});
    EXPECT_FALSE(area->dragging()) << "a few pixels are still a press";
    EventSystem::PointerMove(1, {1040, 800});
    EXPECT_TRUE(area->dragging());
    // Once the drag starts the button is let go, so lifting the pointer over the item again cannot
    // click it.
    EXPECT_FALSE(itemButton->pressed());
    EXPECT_FALSE(EventSystem::PointerUp(1, {1000, 800}).clicked);
    EXPECT_FALSE(area->dragging());
    // The sum shows that the lift reports its own movement, -40, and that the first 3 pixels are
    // included: counted from 1003 it would end at -3.
    EXPECT_FLOAT_EQ(moved, 0.0f) << "out by 40 and back";
    EXPECT_EQ(itemClicks, 0);
    // A press that stays put is the item's tap.
    EventSystem::PointerDown(1, {1000, 800});
    // Two pixels across and one up are still too little for a drag.
    EXPECT_TRUE(EventSystem::PointerUp(1, {1002, 801}).clicked);
    EXPECT_EQ(itemClicks, 1);
}

TEST(ButtonCalls, ASceneFileBindsAButtonToAnOperationAndAnUnknownOneFailsTheLoad) {
    Log::SetConsoleEnabled(false);
    TempDir dir;
    std::filesystem::create_directories(dir / "scenes");
    // Scenes are looked up under the resources directory as scenes/<name>.json and loaded by the
    // bare name.
    WriteFile(dir / "scenes/bound.json", R"({"objects": [
        {"name": "Logic", "components": [{"type": "Counter"}]},
        {"name": "Tap", "components": [{"type": "Button", "onClick": [{"target": "Logic", "call": "Counter.Count"}]}]}]})");
    WriteFile(dir / "scenes/unknown.json", R"({"objects": [
        {"name": "Tap", "components": [{"type": "Button", "onClick": [{"target": "Tap", "call": "Counter.Explode"}]}]}]})");
    // The call is a registered one, but its target has no Counter. This file therefore loads, and
    // the failure waits until the click.
    WriteFile(dir / "scenes/no_component.json", R"({"objects": [
        {"name": "Tap", "components": [{"type": "Button", "onClick": [{"target": "Tap", "call": "Counter.Count"}]}]}]})");
    Engine engine(EngineOptions{.resources = dir.path()});
    ASSERT_TRUE(SceneManager::LoadScene("bound"));
    // The active scene is read after a frame has passed, here and after the other two loads.
    engine.Step();
    Scene* scene = SceneManager::GetActiveScene();
    // The Tap object has no canvas above it and still clicks: a disabled canvas blocks a button, a
    // missing one does not.
    EXPECT_TRUE(scene->Find("Tap")->GetComponent<Button>()->Click());
    EXPECT_EQ(scene->Find("Logic")->GetComponent<Counter>()->taps, 1);

    // An operation nobody registered: the scene does not load, the one before stays.
    SceneManager::LoadScene("unknown");
    engine.Step();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "bound");
    ASSERT_TRUE(SceneManager::LoadScene("no_component"));
    engine.Step();
    // Click called directly lets the exception through to the caller, unlike Tap, which keeps a
    // listener's failure to itself.
    EXPECT_THROW(SceneManager::GetActiveScene()->Find("Tap")->GetComponent<Button>()->Click(), std::runtime_error);
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace cd::test
