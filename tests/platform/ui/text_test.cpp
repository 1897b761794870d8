#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace cd::test
