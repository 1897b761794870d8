/*
 * Checks how the localizer chooses a language, loads its table and answers lookups, using tables
 * that each test writes to a folder of its own. The first lookup triggers the load and takes a
 * stored language if there is one. A switch stores the language name before it announces the
 * change, which the recorder shows by reading the preference inside the event. Tests therefore
 * write their tables first, then subscribe, then look up or switch. Language, listeners and
 * preferences last as long as one engine.
 */
#include "localization/localizator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "localization/localization_table.h"
#include "localization_fixture.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/device/device.h"

namespace Localization::test {
namespace {

using cd::SystemLanguage;
using ::testing::ElementsAre;

TEST_F(LocalizationTest, FirstLookupOnAFreshInstallLoadsEnglishAndStoresIt) {
    WriteEnglishAndRussian();
    auto& seen = RecordChanges();
    // Asking for the current language does not load a table: Afrikaans is what an unset localizer
    // reports, and the check below shows that nothing was stored by asking.
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::Afrikaans) << "nothing is set before the first lookup";
    EXPECT_FALSE(cd::Preferences::HasKey("lang"));

    EXPECT_EQ(Localizator::GetString("Garage"), "Garage");
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::English);
    // The recorder reads the preference during the event, so "English" here proves that the
    // language was stored before listeners heard of it.
    EXPECT_THAT(seen, ElementsAre("English"));
    // The table stays loaded: later lookups neither reload nor announce anything.
    Localizator::GetString("Garage");
    Localizator::GetKeys();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LocalizationTest, TheStoredLanguageWinsOverTheSystemLanguage) {
    WriteEnglishAndRussian();
    // The system language is set to differ from the stored one, so a Russian text can only come
    // from the preference.
    cd::Device::SetSystemLanguage(SystemLanguage::English);
    // Written straight to the store, as if left by an earlier run. It has to come before the first
    // lookup, which is when the preference is read.
    cd::Preferences::SetString("lang", "Russian");
    EXPECT_EQ(Localizator::GetString("Garage"), "Гараж");
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::Russian);
}

TEST_F(LocalizationTest, SetLanguageEndsInEnglishWhenTheLanguageHasNoTable) {
    struct Case {
        SystemLanguage target;
        SystemLanguage ends;
        std::vector<std::string> langAtEachEvent;  // a fall-back announces twice, "English" both times
    };
    // German and Unknown have no table and end in English. Both of their events already read
    // "English", so a listener never finds the name of a language that could not be loaded.
    const Case cases[] = {
        {SystemLanguage::Russian, SystemLanguage::Russian, {"Russian"}},
        {SystemLanguage::English, SystemLanguage::English, {"English"}},
        {SystemLanguage::German, SystemLanguage::English, {"English", "English"}},
        {SystemLanguage::Unknown, SystemLanguage::English, {"English", "English"}},
    };
    WriteEnglishAndRussian();
    auto& seen = RecordChanges();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cd::ToString(c.target)));
        // Starting from Russian makes an end in English a real change. In the first case Russian
        // is set twice in a row, and the second call still announces itself once.
        Localizator::SetLanguage(SystemLanguage::Russian);
        // Drops the events of the starting switch. The reference points at the fixture's own
        // vector, so the listener goes on filling the same list.
        seen.clear();
        Localizator::SetLanguage(c.target);
        EXPECT_EQ(Localizator::CurrentLanguage(), c.ends);
        EXPECT_EQ(seen, c.langAtEachEvent);
        EXPECT_EQ(cd::Preferences::GetString("lang"), cd::ToString(c.ends));
        EXPECT_EQ(Localizator::GetString("Garage"), c.ends == SystemLanguage::Russian ? "Гараж" : "Garage");
    }
}

TEST_F(LocalizationTest, BackslashNBecomesALineBreak) {
    const std::pair<std::string, std::string> cases[] = {
        {"one\\ntwo", "one\ntwo"},
        {"\\n\\nend\\n", "\n\nend\n"},
        {"no break", "no break"},
        {"a \\ alone", "a \\ alone"},
        {"", ""},
    };
    Texts texts;
    for (size_t i = 0; i < std::size(cases); ++i) texts.emplace_back("k" + std::to_string(i), cases[i].first);
    WriteTable("english", SystemLanguage::English, texts);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Localizator::GetString("k" + std::to_string(i)), cases[i].second) << cases[i].first;
    // The shared table keeps the two characters: only the returned copy changes.
    EXPECT_EQ(cd::Resources::Load<LocalizationTable>("localization/english")->Data()["k0"], "one\\ntwo");
}

TEST_F(LocalizationTest, AMissingKeyIsLoggedAndThrownWithNoTextReturned) {
    WriteEnglishAndRussian();
    cd::LogCapture log;
    EXPECT_THROW(Localizator::GetString("NoSuchKey"), KeyNotFoundError);
    EXPECT_TRUE(log.Contains(cd::LogLevel::Error, "Key not found: NoSuchKey"));
    // One failed lookup writes one line. The count is taken here, before the further failing
    // lookups below.
    EXPECT_EQ(log.Count("Key not found: "), 1);
    // Keys are matched exactly.
    EXPECT_THROW(Localizator::GetString("garage"), KeyNotFoundError);
    EXPECT_THROW(Localizator::GetString(""), KeyNotFoundError);
    EXPECT_EQ(Localizator::GetString("Garage"), "Garage") << "a failed lookup changes nothing";
}

// The file is written raw because WriteTable always writes as many values as keys. "Has" at index
// 0 pairs with "text", while "Hasnt" at index 1 has no partner: it throws the same error as an
// unknown key but logs a message of its own.
TEST_F(LocalizationTest, AKeyWithoutATextFailsLikeAMissingOne) {
    // More keys than values: the last key is read without a text.
    WriteRaw("english", {{"kind", "LocalizationTable"},
                         {"language", 10},
                         {"data", {{"keys", {"Has", "Hasnt"}}, {"values", {"text"}}}}});
    cd::LogCapture log;
    EXPECT_EQ(Localizator::GetString("Has"), "text");
    EXPECT_THROW(Localizator::GetString("Hasnt"), KeyNotFoundError);
    EXPECT_TRUE(log.Contains(cd::LogLevel::Error, "Key has no text: Hasnt"));
}

TEST_F(LocalizationTest, GetKeysListsTheCurrentTableInItsOrder) {
    // The keys are out of alphabetical order on purpose, so a sorted list would fail the check.
    WriteTable("english", SystemLanguage::English, {{"b", "B"}, {"a", "A"}, {"c", "C"}});
    WriteTable("russian", SystemLanguage::Russian, {{"x", "X"}});
    // No lookup came before this, so listing the keys loads the table just as GetString does.
    EXPECT_THAT(Localizator::GetKeys(), ElementsAre("b", "a", "c"));
    Localizator::SetLanguage(SystemLanguage::Russian);
    EXPECT_THAT(Localizator::GetKeys(), ElementsAre("x"));
}

TEST_F(LocalizationTest, OfTwoTablesOfOneLanguageTheFirstListedWins) {
    // Both files claim English and hold the same key, so the text returned tells which of them was
    // picked.
    WriteTable("a_english", SystemLanguage::English, {{"k", "first"}});
    WriteTable("b_english", SystemLanguage::English, {{"k", "second"}});
    EXPECT_EQ(Localizator::GetString("k"), "first");
}

TEST_F(LocalizationTest, ADamagedStoredLanguageIsLoggedAndReadAsEnglish) {
    WriteEnglishAndRussian();
    cd::Preferences::SetString("lang", "russian");  // names are case-sensitive
    cd::LogCapture log;
    EXPECT_EQ(Localizator::GetString("Garage"), "Garage");
    EXPECT_TRUE(log.Contains(cd::LogLevel::Error, "Unknown language in the preference \"lang\": \"russian\""));
    // The language settled on is written back over the damaged value, so the bad name does not
    // stay in the store.
    EXPECT_EQ(cd::Preferences::GetString("lang"), "English");
}

// Without a table to read, the game goes on showing the keys (said once, not a line a text); a
// switch away from a table in place still fails and keeps it.
TEST_F(LocalizationTest, WithoutAnEnglishTableTheTextsShowTheirKeysAndASwitchKeepsTheLanguageInPlace) {
    WriteTable("russian", SystemLanguage::Russian, {{"Garage", "Гараж"}});
    cd::LogCapture log;
    EXPECT_EQ(Localizator::GetString("Garage"), "Garage") << "a fresh install falls back to English, which is not there";
    // With no table in place a key stands in for its text instead of throwing. "Shop" is in no
    // table at all, and the two lookups together log one line.
    EXPECT_EQ(Localizator::GetString("Shop"), "Shop");
    EXPECT_EQ(log.Count("no text table can be read"), 1);

    Localizator::SetLanguage(SystemLanguage::Russian);
    // Subscribing after the switch to Russian keeps that event out of the list, so it stays empty
    // unless the failing switch announces something.
    auto& seen = RecordChanges();
    // German has no table and neither has the English fall-back, so the switch throws. Language,
    // preference, listeners and loaded table must all be as they were before the call.
    EXPECT_THROW(Localizator::SetLanguage(SystemLanguage::German), cd::ResourceError);
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::Russian);
    EXPECT_EQ(cd::Preferences::GetString("lang"), "Russian");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(Localizator::GetString("Garage"), "Гараж");
}

TEST_F(LocalizationTest, NothingCarriesOverToTheNextRun) {
    WriteEnglishAndRussian();
    RecordChanges();
    Localizator::SetLanguage(SystemLanguage::Russian);
    // Replacing the engine starts a new run. The folder belongs to the fixture and outlives it, so
    // the same tables are there again while the stored "Russian" is gone.
    engine.reset();
    engine.emplace(cd::EngineOptions{.resources = dir.path()});
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::Afrikaans);
    EXPECT_TRUE(Localizator::OnLanguageChange.Empty());
    EXPECT_EQ(Localizator::GetString("Garage"), "Garage") << "a new run has a fresh preferences store";
}

}  // namespace
}  // namespace Localization::test
