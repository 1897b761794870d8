/*
 * Lays out small canvases at several screen sizes and compares the resulting screen rectangles
 * with hand-computed ones, then checks how text wraps. The layout tests follow one path: add
 * objects through the helper, set positions or anchors, choose a resolution where it matters, step
 * the engine, and read the rectangle back from the event system. Rectangles are given by their
 * lower-left corner and size, with y growing upwards.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

struct Canvas1 {
    // As a member it already exists when the constructor body creates the canvas object.
    Engine engine;
    GameObject* root = nullptr;
    GameObject* Add(const char* name, GameObject* parent, glm::vec2 size) {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<RectTransform>()->SetSize(size);
        return go;
    }
    Canvas1() {
        root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
    }
};

// Compares with a tolerance because scales such as 2/3 have no exact float value.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST(CanvasLayout, TheReferenceScreenIsLeftAsLaidOut) {
    Canvas1 ui;
    GameObject* icon = ui.Add("Icon", ui.root, {100, 50});
    // The position is the icon's centre: 960 - 100/2 = 910 and 540 - 50/2 = 515 give the corner
    // expected below.
    icon->transform()->SetLocalPosition({960, 540, 0});
    ui.engine.Step();
    ExpectRect(EventSystem::ScreenRect(*icon), 910, 515, 100, 50);
}

// A layout drawn for 1920 x 1080 scales whole onto other screens, centred; anchors reach the edges.
TEST(CanvasLayout, ScaledCentredAndAnchoredForEachScreen) {
    struct Case {
        int w, h;
        float scale, ox, oy;
    };
    // The smaller of the two ratios wins and the rest is split evenly. For 960 x 720 they are 0.5
    // and 2/3; at 0.5 the layout is 540 high, leaving 180, so 90 below. For 2560 x 1080 the scale
    // is 1 and 640 spare pixels give 320 on the left.
    for (Case c : {Case{1280, 720, 2.0f / 3, 0, 0}, Case{960, 720, 0.5f, 0, 90}, Case{2560, 1080, 1.0f, 320, 0}}) {
        SCOPED_TRACE(c.w);
        Canvas1 ui;
        GameObject* icon = ui.Add("Icon", ui.root, {100, 50});
        icon->transform()->SetLocalPosition({960, 540, 0});
        // A bar along the top edge, 80 high, and a button 20 in from the bottom-right corner.
        GameObject* bar = ui.Add("Bar", ui.root, {0, 0});
        auto* barRect = bar->GetComponent<RectTransform>();
        // The anchors span the parent's width, so a size delta of 0 in x means full width, and the
        // pivot at the top makes the 80 hang downwards.
        barRect->SetAnchors({0, 1}, {1, 1});
        barRect->SetPivot({0.5f, 1});
        barRect->SetSizeDelta({0, 80});
        GameObject* corner = ui.Add("Corner", ui.root, {200, 100});
        auto* cornerRect = corner->GetComponent<RectTransform>();
        // Anchor and pivot share the bottom-right corner, so the offset of -20, 20 is the gap
        // itself and the left edge lies 20 + 200 = 220 from the right.
        cornerRect->SetAnchors({1, 0}, {1, 0});
        cornerRect->SetPivot({1, 0});
        cornerRect->SetAnchoredPosition({-20, 20});
        // A child anchored to fill its parent with a 10 margin.
        GameObject* fill = ui.Add("Fill", corner, {0, 0});
        auto* fillRect = fill->GetComponent<RectTransform>();
        fillRect->SetAnchors({0, 0}, {1, 1});
        // With stretched anchors the delta is added to the parent's size: 200 x 100 becomes 180 x
        // 80, 10 less on each side.
        fillRect->SetSizeDelta({-20, -20});
        Screen::SetResolution(c.w, c.h);
        ui.engine.Step();
        float s = c.scale;
        // The unanchored icon moves with the centred layout and needs the offsets; the anchored
        // three are measured from the real screen edges. At 960 x 720 the icon starts at 455,
        // 347.5 and the corner at 850, 10.
        ExpectRect(EventSystem::ScreenRect(*icon), c.ox + 910 * s, c.oy + 515 * s, 100 * s, 50 * s);
        ExpectRect(EventSystem::ScreenRect(*bar), 0, c.h - 80 * s, static_cast<float>(c.w), 80 * s);
        ExpectRect(EventSystem::ScreenRect(*corner), c.w - 220 * s, 20 * s, 200 * s, 100 * s);
        ExpectRect(EventSystem::ScreenRect(*fill), c.w - 210 * s, 30 * s, 180 * s, 80 * s);
    }
}

TEST(CanvasLayout, AScalerOfTheCanvasSaysHowItFits) {
    Canvas1 ui;
    auto* scaler = ui.root->AddComponent<CanvasScaler>();
    GameObject* icon = ui.Add("Icon", ui.root, {100, 100});
    icon->transform()->SetLocalPosition({50, 50, 0});
    Screen::SetResolution(960, 720);
    scaler->screenMatchMode = "Shrink";
    ui.engine.Step();
    // The height's ratio, 2/3: the reference is wider than the screen and centred on it.
    float s = 720.0f / 1080.0f;
    // At 2/3 the reference is 1280 wide on a 960 screen, so its left edge lies at -160.
    ExpectRect(EventSystem::ScreenRect(*icon), (960 - 1920 * s) / 2, 0, 100 * s, 100 * s);
    scaler->uiScaleMode = "ConstantPixelSize";
    scaler->scaleFactor = 2;
    ui.engine.Step();
    // Twice the size from the screen's own corner: the screen's dimensions no longer play a part.
    ExpectRect(EventSystem::ScreenRect(*icon), 0, 0, 200, 200);
}

TEST(CanvasLayout, AnchorsOutsideTheParentAreRefused) {
    Canvas1 ui;
    auto* rt = ui.Add("Icon", ui.root, {10, 10})->GetComponent<RectTransform>();
    // Refused because the minimum exceeds the maximum in x; the next one because 1.5 lies beyond
    // the parent. Neither attempt leaves the rect anchored.
    EXPECT_THROW(rt->SetAnchors({0.5f, 0}, {0.2f, 1}), std::invalid_argument);
    EXPECT_THROW(rt->SetAnchors({0, 0}, {1.5f, 1}), std::invalid_argument);
    EXPECT_FALSE(rt->anchored());
}

TEST(TextLines, WrapAtTheRectsWidthByTheRunsMeasures) {
    Canvas1 ui;
    GameObject* go = ui.Add("Label", ui.root, {100, 100});
    auto* text = go->AddComponent<Text>();
    text->SetText("one two three\nfour");
    // Estimate: 5 pixels a glyph at size 10, so 20 glyphs a line.
    EXPECT_EQ(text->Lines(10), (std::vector<std::string>{"one two three", "four"}));
    // At size 20 a glyph takes 10 pixels, so 10 fit: "one two" has 7, adding "three" would make
    // 13. The newline breaks the line regardless of width.
    EXPECT_EQ(text->Lines(20), (std::vector<std::string>{"one two", "three", "four"}));
    // Wider glyphs from the front-end's font wrap sooner.
    struct Wide : TextMetrics {
        float LineWidth(std::string_view line, int size) const override { return line.size() * size * 1.0f; }
    } wide;
    Text::SetMetrics(&wide);
    EXPECT_EQ(text->Lines(10), (std::vector<std::string>{"one two", "three", "four"}));
    // Now 30 pixels a glyph: "three" alone would need 150 of the 100 available.
    EXPECT_FALSE(text->FitsAt(30));
    // The metrics are set statically and point to a local, so they have to be taken out before the
    // test returns.
    Text::SetMetrics(nullptr);
    EXPECT_TRUE(text->FitsAt(10));
}

}  // namespace
}  // namespace cd::test
