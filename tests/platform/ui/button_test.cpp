/*
 * Checks when a tap on a Button counts and whom it reaches, calling Click() directly instead of
 * sending pointer events. The table-driven cases change the button, its object, its parent or a
 * canvas and expect IsInteractable, the result of Click and the listener's count to agree. The
 * other tests cover listeners whose owner is destroyed, the static AnyClicked event and the image
 * a button reports. Where a test destroys an object, it steps the engine before checking the
 * outcome.
 */
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"

namespace cd::test {
namespace {

// One row of the table: arrange alters a freshly built Canvas, Panel, Button chain, and fires is
// the answer expected afterwards. The name becomes part of the test's name, so googletest needs it
// unique and made of letters, digits or underscores.
struct TapCase {
    const char* name;
    std::function<void(GameObject& canvas, GameObject& buttonObject, Button& button)> arrange;
    bool fires;
};

class ButtonTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(ButtonTap, ReachesTheListenersOnlyWhenThePlayerCouldTapIt) {
    Engine engine;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    // A level between canvas and button, so that a case can switch off the parent without touching
    // the canvas.
    GameObject* panel = GameObject::Create("Panel", canvas);
    GameObject* go = GameObject::Create("Button", panel);
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.SubscribeUnowned([&] { ++clicks; });
    GetParam().arrange(*canvas, *go, *button);
    EXPECT_EQ(button->IsInteractable(), GetParam().fires);
    EXPECT_EQ(button->Click(), GetParam().fires);
    // An exact count, so a listener called twice for one tap fails too.
    EXPECT_EQ(clicks, GetParam().fires ? 1 : 0);
}

// The two canvas cases differ in where the disabled Canvas sits: on an ancestor, or on the
// button's own object while the outer one stays enabled. Either is enough to block the tap.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonTap,
    ::testing::Values(
        TapCase{"Plain", [](GameObject&, GameObject&, Button&) {}, true},
        TapCase{"NotInteractable", [](GameObject&, GameObject&, Button& b) { b.SetInteractable(false); }, false},
        TapCase{"ComponentDisabled", [](GameObject&, GameObject&, Button& b) { b.SetEnabled(false); }, false},
        TapCase{"ObjectInactive", [](GameObject&, GameObject& go, Button&) { go.SetActive(false); }, false},
        TapCase{"ParentInactive", [](GameObject&, GameObject& go, Button&) { go.parent()->SetActive(false); }, false},
        TapCase{"CanvasAboveDisabled",
                [](GameObject& c, GameObject&, Button&) { c.GetComponent<Canvas>()->SetEnabled(false); }, false},
        TapCase{"OwnCanvasDisabled",
                [](GameObject&, GameObject& go, Button&) { go.AddComponent<Canvas>()->SetEnabled(false); }, false},
        TapCase{"ReEnabledAfterAll",
                [](GameObject& c, GameObject& go, Button& b) {
                    // Three blocks are set and then lifted; the tap must work again, so none of
                    // them may leave a trace.
                    b.SetInteractable(false);
                    c.GetComponent<Canvas>()->SetEnabled(false);
                    go.SetActive(false);
                    b.SetInteractable(true);
                    c.GetComponent<Canvas>()->SetEnabled(true);
                    go.SetActive(true);
                },
                true}),
    [](const auto& info) { return std::string(info.param.name); });

struct Panel : Component {
    int clicks = 0;
    void Bind(Button* b) {
        // The lambda holds a raw this, so it is the owner passed first that lets the event skip
        // the call once the panel is destroyed.
        b->onClick.Subscribe(this, [this] { ++clicks; });
    }
};

TEST(ButtonTest, AListenerWhoseOwnerWasDestroyedIsSkipped) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    auto* button = GameObject::Create("Button")->AddComponent<Button>();
    GameObject* panelObject = GameObject::Create("Panel");
    panelObject->AddComponent<Panel>()->Bind(button);
    auto* stays = GameObject::Create("Stays")->AddComponent<Panel>();
    stays->Bind(button);
    int anonymous = 0;
    button->onClick.SubscribeUnowned([&] { ++anonymous; });
    Destroy(panelObject);
    // Destruction waits for the end of the frame, so the panel is gone only after this step.
    engine.Step();
    // Calling into the destroyed panel would be a use after free; the sanitizer build would say so.
    EXPECT_TRUE(button->Click());
    // The dead listener was subscribed first; those after it must still be called.
    EXPECT_EQ(stays->clicks, 1);
    EXPECT_EQ(anonymous, 1);
    // Removes by owner: the unowned listener stays and goes on to count 2.
    button->onClick.Unsubscribe(stays);
    button->Click();
    EXPECT_EQ(stays->clicks, 1);
    EXPECT_EQ(anonymous, 2);
    Log::SetConsoleEnabled(true);
}

// The tap sound hears every tap that does something, and no press of a button with nothing behind
// it (a pedal, read while held) or of one that cannot be tapped.
TEST(ButtonTest, AnyClickedTellsOfEveryTapThatReachedSomething) {
    Engine engine;
    auto* listened = GameObject::Create("Listened")->AddComponent<Button>();
    listened->onClick.SubscribeUnowned([] {});
    auto* pedal = GameObject::Create("Pedal")->AddComponent<Button>();
    auto* locked = GameObject::Create("Locked")->AddComponent<Button>();
    // It has a listener, so only the missing interactability can explain its silence.
    locked->onClick.SubscribeUnowned([] {});
    locked->SetInteractable(false);
    std::vector<std::string> heard;
    Button::AnyClicked.SubscribeUnowned([&](Button& b) { heard.push_back(b.gameObject()->name()); });
    EXPECT_TRUE(listened->Click());
    // Click returns true for a tappable button even when nobody listens; AnyClicked stays silent
    // for it.
    EXPECT_TRUE(pedal->Click());
    EXPECT_FALSE(locked->Click());
    EXPECT_EQ(heard, std::vector<std::string>{"Listened"});
}

TEST(ButtonTest, ItsImageIsTheConfiguredOneElseTheOneOnItsObject) {
    Engine engine;
    GameObject* go = GameObject::Create("Button");
    auto* button = go->AddComponent<Button>();
    EXPECT_EQ(button->image(), nullptr);
    auto* own = go->AddComponent<Image>();
    // The image was added after a lookup that found none, so that earlier null must not stick.
    EXPECT_EQ(button->image(), own);
    GameObject* iconObject = GameObject::Create("Icon", go);
    button->SetImage(iconObject->AddComponent<Image>());
    EXPECT_EQ(button->image(), iconObject->GetComponent<Image>());
    Destroy(iconObject);
    engine.Step();
    // The configured image went with its object, so the lookup falls back to the button's own.
    EXPECT_EQ(button->image(), own) << "a destroyed image counts as absent";
}

}  // namespace
}  // namespace cd::test
