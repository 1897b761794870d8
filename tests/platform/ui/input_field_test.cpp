#include "platform/ui/input_field.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace cd::test {
namespace {

// A name field as the lobby has it: a box with its text, tapped to type into, and its caret.
class InputFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("Name", canvas->gameObject());
        go->transform()->SetPosition({500, 300, 0});
        go->AddComponent<RectTransform>()->SetSize({400, 60});
        go->AddComponent<Image>();
        text = go->AddComponent<Text>();
        text->SetText("Player");
        text->SetFontSize(20);
        go->AddComponent<Button>();
        caret = GameObject::Create("Caret", go);
        caret->AddComponent<RectTransform>()->SetSize({4, 40});
        field = go->AddComponent<InputField>();
        field->caret = caret;
        engine.Step();
    }
    void Tap() { EventSystem::Tap({500, 300}); }

    Engine engine;
    Canvas* canvas = nullptr;
    Text* text = nullptr;
    GameObject* caret = nullptr;
    InputField* field = nullptr;
};

TEST_F(InputFieldTest, TakesTypingOnlyOnceTappedAndUntilTheEditEnds) {
    field->Type("x");
    EXPECT_EQ(text->text(), "Player") << "not tapped yet";
    EXPECT_FALSE(caret->activeSelf());
    Tap();
    ASSERT_EQ(InputField::Focused(), field);
    EXPECT_TRUE(caret->activeSelf());
    field->Backspace();
    field->Type(" 7");
    EXPECT_EQ(text->text(), "Playe 7");
    int ended = 0;
    field->onEndEdit.SubscribeUnowned([&] { ++ended; });
    field->EndEdit();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(InputField::Focused(), nullptr);
    EXPECT_FALSE(caret->activeSelf());
    field->Type("z");
    EXPECT_EQ(text->text(), "Playe 7");
    // Typing ends with the field going away, and a hidden field takes no focus.
    Tap();
    field->gameObject()->SetActive(false);
    EXPECT_EQ(InputField::Focused(), nullptr);
    EXPECT_EQ(ended, 2);
    field->gameObject()->SetActive(true);
    canvas->SetEnabled(false);
    field->Focus();
    EXPECT_EQ(InputField::Focused(), nullptr);
}

TEST_F(InputFieldTest, KeepsPrintableCharactersUpToTheLimitInCharactersNotBytes) {
    struct Case {
        const char* before;
        const char* typed;
        const char* after;
    };
    const Case cases[] = {
        // Cyrillic letters are two bytes each; the limit counts eight characters.
        {"Pla", "\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB8", "Pla\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA"},
        // Line breaks, tabs, escapes and other controls stay out.
        {"", "a\nb\tc\x1b", "abc"},
        // A broken sequence (a lone lead byte, a lone continuation, an overlong slash) is dropped.
        {"", "\xD0q\x80\xC0\xAFr", "qr"},
        {"", "ABCDEFGHIJ", "ABCDEFGH"},
        {"ABCDEFGH", "I", "ABCDEFGH"},
    };
    field->characterLimit = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        text->SetText(c.before);
        field->Focus();
        field->Type(c.typed);
        EXPECT_EQ(text->text(), c.after);
        field->EndEdit();
    }
    // Backspace takes a whole character, never half a letter.
    text->SetText("\xD0\xAF\xD0\xAF");
    field->Focus();
    field->Backspace();
    EXPECT_EQ(text->text(), "\xD0\xAF");
    field->Backspace();
    field->Backspace();
    EXPECT_EQ(text->text(), "");
}

TEST_F(InputFieldTest, TheCaretStandsJustAfterTheEndOfTheText) {
    Tap();
    engine.Step();
    float end = Text::metrics().LineWidth("Player", 20) * 0.5f;  // centred in the box
    float x = caret->transform()->localPosition().x;
    EXPECT_GT(x - 2.0f, end);
    EXPECT_LT(x, end + 12.0f);
    field->Type("Two");
    engine.Step();
    EXPECT_NEAR(caret->transform()->localPosition().x - x, Text::metrics().LineWidth("PlayerTwo", 20) * 0.5f - end,
                0.01f);
}

}  // namespace
}  // namespace cd::test
