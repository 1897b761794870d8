/*
 * Checks widgets built from scene data, both when the data is good and when it is not. The good
 * case loads a complete fixture scene, finds its widgets by path and then uses them, so references
 * between objects are tested as well as plain fields. The bad cases wrap one faulty component at a
 * time in a minimal document and expect a JsonError whose text leads to the mistake.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/page_scroll_view.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using ::testing::HasSubstr;

TEST(UiSceneFileTest, ACanvasWithButtonTextAndImageLoadsFromData) {
    Engine engine(FixtureOptions());
    ASSERT_TRUE(SceneManager::LoadScene("ui_widgets"));
    // The scene is looked up only after two frames have run, and its name is asserted first, so
    // the path lookups below cannot be made against some other scene.
    engine.RunFrames(2);
    Scene* scene = SceneManager::GetActiveScene();
    ASSERT_EQ(scene->name(), "ui_widgets");

    auto* title = scene->Find("Canvas/Title")->GetComponent<Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "GARAGE");
    EXPECT_EQ(title->color(), Color(0.14f, 1, 0, 1));
    EXPECT_EQ(title->fontSizeUsed(), 48);
    EXPECT_EQ(title->transform()->position(), glm::vec3(960, 1000, 0));

    GameObject* runObject = scene->Find("Canvas/Run");
    auto* run = runObject->GetComponent<Button>();
    ASSERT_NE(run->image(), nullptr);
    EXPECT_EQ(run->image()->sprite(), "ui/button_green");
    EXPECT_FLOAT_EQ(run->image()->color().a, 0.5f);
    Rect r = runObject->GetComponent<RectTransform>()->rect();
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.width, 200.0f);

    auto* locked = scene->Find("Canvas/Locked")->GetComponent<Button>();
    // A button's image may sit on another object: this one uses the icon under Run. Comparing
    // pointers shows that the reference leads to that very component and not to an equal one.
    EXPECT_EQ(locked->image(), scene->Find("Canvas/Run/Icon")->GetComponent<Image>());

    int runs = 0;
    run->onClick.SubscribeUnowned([&] { ++runs; });
    // The return value of Click alone would not reveal a handler that ran anyway, so the handler
    // itself reports a failure.
    locked->onClick.SubscribeUnowned([&] { ADD_FAILURE() << "a locked button fired"; });
    EXPECT_TRUE(run->Click());
    EXPECT_FALSE(locked->Click());
    // The canvas is on the parent, not on the button, so this shows that a click depends on the
    // state of the canvas above it. The count stays at 1 from the click made before.
    scene->Find("Canvas")->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_FALSE(run->Click()) << "a hidden window's buttons cannot be tapped";
    EXPECT_EQ(runs, 1);

    EXPECT_FLOAT_EQ(scene->Find("Canvas/Progress")->GetComponent<Slider>()->value(), 1.0f) << "clamped on load";
    auto* levels = scene->Find("Canvas/Levels")->GetComponent<PageScrollView>();
    EXPECT_EQ(levels->pageCount(), 3);
    EXPECT_EQ(levels->currentPage(), 2);
}

struct BadWidget {
    const char* name;
    const char* component;
    // A part of the expected error text. The file name is checked separately for all the cases.
    const char* message;
};

class BadWidgetField : public ::testing::TestWithParam<BadWidget> {};

TEST_P(BadWidgetField, IsALoadErrorNamingTheFileAndTheField) {
    Engine engine;
    // The component is spliced into a single object named Label. That name is part of the expected
    // messages, and one button case refers to it as its image, so renaming it here means changing
    // the table too.
    std::string doc = std::string(R"({"objects": [{"name": "Label", "components": [)") + GetParam().component + "]}]}";
    try {
        SceneFileBuilder("scenes/bad_widget.json").BuildScene(ParseJson(doc));
        // This records a failure without throwing, so the catch below does not hide it. An
        // exception other than JsonError is not caught here and fails the test as well.
        ADD_FAILURE() << "loaded";
    } catch (const JsonError& e) {
        EXPECT_THAT(e.what(), HasSubstr("scenes/bad_widget.json"));
        EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
    }
}

// The two button cases differ in how far the lookup gets: Nowhere matches no object, while Label
// is the button's own object, which exists but carries no Image.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadWidgetField,
    ::testing::Values(
        BadWidget{"ColourOfThreeNumbers", R"({"type": "Text", "color": [1, 0, 0]})", "(Text).color"},
        BadWidget{"ColourAsText", R"({"type": "Image", "color": "red"})", "(Image).color"},
        BadWidget{"BestFitRangeUpsideDown", R"({"type": "Text", "minSize": 30, "maxSize": 20})",
                  "Text on 'Label': minSize 30 is above maxSize 20"},
        BadWidget{"SliderRangeUpsideDown", R"({"type": "Slider", "minValue": 2, "maxValue": 1})",
                  "Slider on 'Label': minValue 2 is above maxValue 1"},
        BadWidget{"ButtonImageNowhere", R"({"type": "Button", "image": "Nowhere"})", "no object 'Nowhere'"},
        BadWidget{"ButtonImageOnAnObjectWithoutOne", R"({"type": "Button", "image": "Label"})", "it has no Image"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cd::test
