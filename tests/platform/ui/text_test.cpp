#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace cd::test {
namespace {

// Sizes follow the fitting estimate: a glyph is half the size wide, a line 1.2 sizes high.
struct FitCase {
    const char* name;
    std::string text;
    float width, height;
    int minSize, maxSize;
    int expected;
};

class BestFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(BestFit, TakesTheLargestSizeThatFitsAndNeverGoesBelowTheMinimum) {
    Engine engine;
    GameObject* go = GameObject::Create("Label");
    go->AddComponent<RectTransform>()->SetSize({GetParam().width, GetParam().height});
    auto* text = go->AddComponent<Text>();
    text->SetText(GetParam().text);
    text->SetBestFit(true);
    text->SetMinSize(GetParam().minSize);
    text->SetMaxSize(GetParam().maxSize);
    EXPECT_EQ(text->fontSizeUsed(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BestFit,
                         ::testing::Values(
                             // The height allows 50; the range stops at 48.
                             FitCase{"RoomyBoxGivesMaxSize", "GARAGE", 400, 60, 12, 48, 48},
                             // Six glyphs in 60 pixels: 20 is the largest with glyphs no wider than 10.
                             FitCase{"NarrowBoxShrinksToTheWidth", "GARAGE", 60, 100, 12, 48, 20},
                             // 28 fits "Engine" per line but needs three lines, 100.8 pixels; 27 needs 97.2.
                             FitCase{"WrapsAtSpacesBeforeShrinking", "Engine level 10", 100, 100, 10, 40, 27},
                             FitCase{"LineBreaksCount", "Line one\nLine two", 1000, 50, 10, 40, 20},
                             FitCase{"AWordThatNeverFitsStaysAtMinSize", "Supercalifragilistic", 50, 100, 10, 40, 10},
                             // Five letters of two bytes each: counting bytes would give 20.
                             FitCase{"CountsCharactersNotBytes", "\xD0\x93\xD0\x90\xD0\xA0\xD0\x90\xD0\x96", 100, 1000,
                                     10, 40, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextTest, WithoutBestFitOrWithoutARectangleTheSizeIsFixed) {
    Engine engine;
    GameObject* go = GameObject::Create("Label");
    auto* text = go->AddComponent<Text>();
    text->SetText("A rather long line of text for a small label");
    text->SetFontSize(30);
    text->SetMaxSize(36);
    EXPECT_EQ(text->fontSizeUsed(), 30);
    text->SetBestFit(true);
    EXPECT_EQ(text->fontSizeUsed(), 36) << "nothing to fit into";
    go->AddComponent<RectTransform>()->SetSize({20, 20});
    EXPECT_EQ(text->fontSizeUsed(), text->minSize());
}

// A button's label has no rectangle of its own: it is drawn in its button's, so it wraps and fits
// there too (it used to stay on one line at full size, running out of the button).
TEST(TextTest, ALabelWithoutARectangleWrapsAndFitsInItsParents) {
    Engine engine;
    GameObject* button = GameObject::Create("Button");
    button->AddComponent<RectTransform>()->SetSize({90, 60});
    GameObject* go = GameObject::Create("Label", button);
    auto* text = go->AddComponent<Text>();
    text->SetText("Next track");
    text->SetFontSize(20);
    EXPECT_EQ(text->Lines(20), (std::vector<std::string>{"Next", "track"}));
    EXPECT_FALSE(text->FitsAt(40));
    text->SetBestFit(true);
    text->SetMaxSize(40);
    // On one line it fits up to 18; on two ("Next", "track") up to 25, where they stand 60 high.
    EXPECT_EQ(text->fontSizeUsed(), 25);
}

// A font's glyphs do not scale exactly: hinted, small sizes come out wider than their share. So a
// text on a scaled-down canvas is measured at the size it is drawn at.
TEST(TextTest, FitIsMeasuredAtTheDrawnPixelSize) {
    struct Hinted : TextMetrics {
        float LineWidth(std::string_view line, int size) const override {
            return static_cast<float>(line.size()) * (static_cast<float>(size) * 0.5f + 2.0f);
        }
    } hinted;
    Engine engine;
    Text::SetMetrics(&hinted);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->transform()->SetLocalScale({0.5f, 0.5f, 1.0f});
    GameObject* go = GameObject::Create("Label", canvas);
    go->AddComponent<RectTransform>()->SetSize({64, 100});
    auto* text = go->AddComponent<Text>();
    text->SetText("ABCDE");
    EXPECT_EQ(text->PixelSize(20), 10);
    // At 20 units it would take 60 of its 64; drawn at 10 pixels it takes 35 of the 32 it has.
    EXPECT_FALSE(text->FitsAt(20));
    EXPECT_FALSE(text->FitsAt(18));  // 9 pixels: 32.5
    EXPECT_TRUE(text->FitsAt(16));   // 8 pixels: 30
    Text::SetMetrics(nullptr);
}

}  // namespace
}  // namespace cd::test
