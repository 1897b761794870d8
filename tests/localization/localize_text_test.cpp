/*
 * Checks that LocalizeText keeps the Text beside it in the current language. Enabling the
 * component looks up its key and subscribes to Localizator::OnLanguageChange; each switch then
 * refreshes the text until the component is disabled or destroyed. Listeners run in the order they
 * subscribed, so the order in which a test makes its labels can decide the outcome.
 */
#include "localization/localize_text.h"

#include <gtest/gtest.h>

#include "localization_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/device/culture.h"
#include "platform/ui/text.h"

namespace Localization::test {
namespace {

using cd::SystemLanguage;

class LocalizeTextTest : public LocalizationTest {
protected:
    // A widget with its text and a LocalizeText, in that order, as scenes put them. Built inactive,
    // so that the fields are set before the first enable, as a scene load does.
    cd::Text* MakeLabel(const std::string& key, bool toUpper = false, const std::string& name = "Label") {
        cd::GameObject* go = cd::GameObject::Create(name);
        go->SetActive(false);
        auto* text = go->AddComponent<cd::Text>();
        // Stays visible if no lookup succeeds, which is how a test tells a failed first enable
        // from a successful one.
        text->SetText("placeholder");
        auto* localize = go->AddComponent<LocalizeText>();
        localize->key = key;
        localize->toUpper = toUpper;
        go->SetActive(true);
        return text;
    }
    static LocalizeText* Localizer(cd::Text* text) { return text->GetComponent<LocalizeText>(); }
};

TEST_F(LocalizeTextTest, ShowsItsKeyAndFollowsEveryLanguageSwitch) {
    WriteEnglishAndRussian();
    cd::Text* text = MakeLabel("Garage", true);
    EXPECT_EQ(text->text(), "GARAGE");

    Localizator::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(text->text(), "ГАРАЖ") << "Cyrillic is upper-cased too";
    // German has no table, so this switch falls back to English and the label follows it there.
    Localizator::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(text->text(), "GARAGE");
}

TEST_F(LocalizeTextTest, ADisabledLabelIsLeftAloneAndCatchesUpWhenEnabledAgain) {
    WriteEnglishAndRussian();
    cd::Text* text = MakeLabel("Two");
    EXPECT_EQ(text->text(), "one\ntwo");

    Localizer(text)->SetEnabled(false);
    Localizator::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(text->text(), "one\ntwo");
    // Enabling looks the key up at once in the current language; the label does not wait for
    // another switch.
    Localizer(text)->SetEnabled(true);
    EXPECT_EQ(text->text(), "раз\nдва");

    // Deactivating the object works the same way.
    text->gameObject()->SetActive(false);
    Localizator::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(text->text(), "раз\nдва");
    text->gameObject()->SetActive(true);
    EXPECT_EQ(text->text(), "one\ntwo");
}

TEST_F(LocalizeTextTest, ADestroyedLabelUnsubscribes) {
    WriteEnglishAndRussian();
    Localizator::GetKeys();  // load before counting listeners
    cd::Text* whole = MakeLabel("Garage");
    cd::Text* part = MakeLabel("Garage");
    EXPECT_EQ(Localizator::OnLanguageChange.ListenerCount(), 2u);
    // One label goes with its whole object, the other loses only its LocalizeText. Both ways must
    // remove the listener, and the count is read after a step so that the destruction has been
    // carried out.
    cd::Destroy(whole->gameObject());
    cd::Destroy(Localizer(part));
    engine->Step();
    EXPECT_EQ(Localizator::OnLanguageChange.ListenerCount(), 0u);
    Localizator::SetLanguage(SystemLanguage::Russian);  // under ASan: nothing freed is called
    EXPECT_EQ(part->text(), "Garage") << "the widget stays, no longer localised";
}

TEST_F(LocalizeTextTest, AMissingKeyKeepsTheOldTextAndStopsTheNotificationThere) {
    // Russian has a table, so the switch itself succeeds; what fails is the lookup of
    // "OnlyEnglish" by the first label.
    WriteTable("english", SystemLanguage::English, {{"Garage", "Garage"}, {"OnlyEnglish", "Only"}});
    WriteTable("russian", SystemLanguage::Russian, {{"Garage", "Гараж"}});
    cd::LogCapture log;
    cd::Text* broken = MakeLabel("OnlyEnglish");
    cd::Text* fine = MakeLabel("Garage");
    auto& seen = RecordChanges();  // subscribed after both labels

    // The listener's exception passes through SetLanguage to its caller, after the language and
    // the preference have changed. Whoever catches it is already in Russian, with labels still
    // showing English.
    EXPECT_THROW(Localizator::SetLanguage(SystemLanguage::Russian), KeyNotFoundError);
    EXPECT_TRUE(log.Contains(cd::LogLevel::Error, "Key not found: OnlyEnglish"));
    EXPECT_EQ(broken->text(), "Only");
    EXPECT_EQ(fine->text(), "Garage") << "later listeners are not refreshed";
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(cd::Preferences::GetString("lang"), "Russian") << "stored before the listeners ran";
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::Russian);

    // Enabling a label whose key is missing is a failed callback: logged, the frame goes on.
    log.Clear();
    // The current language is Russian by now, so the lookup fails during the first enable. Unlike
    // the switch above, nothing is thrown to the caller here.
    cd::Text* late = MakeLabel("OnlyEnglish", false, "Late");
    EXPECT_EQ(late->text(), "placeholder");
    EXPECT_TRUE(log.Contains(cd::LogLevel::Error, "LocalizeText.OnEnable on 'Late'"));
}

TEST_F(LocalizeTextTest, ScenesConfigureItByName) {
    WriteEnglishAndRussian();
    std::filesystem::create_directories(dir / "scenes");
    // The component's type and fields are found by these strings, so renaming key or toUpper has
    // to keep the scene files in step.
    cd::test::WriteFile(dir / "scenes/menu.json", R"({"objects": [
        {"name": "Title", "components": [
            {"type": "Text", "text": "?"},
            {"type": "LocalizeText", "key": "Garage", "toUpper": true}]}]})");
    // Switched before the scene loads, so the label must come up in Russian on its first enable,
    // without a change event.
    Localizator::SetLanguage(SystemLanguage::Russian);
    ASSERT_TRUE(cd::SceneManager::LoadScene("menu"));
    engine->Step();
    cd::GameObject* title = cd::SceneManager::GetActiveScene()->Find("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<cd::Text>()->text(), "ГАРАЖ");
}

}  // namespace
}  // namespace Localization::test
