/*
 * Checks the game's own localization tables against each other and against the keys the game looks
 * up. The helpers gather keys from a list kept here and from the JSON of scenes and templates, and
 * pull the numbered placeholders out of a text. The fixture loads the tables and picks English as
 * the reference. The tests then compare tables directly, or switch Localizator to each language
 * and look keys up as the game would.
 */
#include "localization/localization_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>

#include "localization/localizator.h"
#include "platform/core/engine.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"
#include "platform/render/quality_settings.h"
#include "support/test_support.h"

namespace Localization::test {
namespace {

using cd::SystemLanguage;
using Table = std::shared_ptr<const LocalizationTable>;

// Keys that the game's code looks up, by where it does. Scenes and templates are read below.
const std::vector<std::string>& KeysAskedByCode() {
    // Kept by hand: a key that code starts to look up has to be added here, or a table lacking it
    // goes unnoticed. The vector is static because a reference to it is returned.
    static const std::vector<std::string> keys = {
        // window titles: the names of the WindowType members
        "Map",
        "Garage",
        "Settings",
        "Shop",
        "Game",
        "Career",
        "ModeSelection",
        "Multiplayer",
        // loading window and online connecting panel
        "Loading",
        // speed camera banner
        "tooSlow",
        // race panels
        "Track_RequiredTime",
        "Track_BestTime",
        "Track_CurrentTime",
        "Track_NewRecord",
        "Track_AddTime_Text",
        // tuning level labels
        "Level",
        "Engine",
        "Transmission",
        "Chassis",
        // settings rows (languages and quality levels are added from the tables and the engine)
        "Off",
        "On",
        // online lobby
        "NewPlayer",
        "TotalPlayer",
        "TotalRooms",
        "NewRoom",
    };
    return keys;
}

// The keys of every LocalizeText in the game's scenes and object templates, with where they are.
std::multimap<std::string, std::string> KeysAskedByScenes() {
    // A multimap, since several files may ask for the same key and a failure should name them.
    std::multimap<std::string, std::string> out;
    // A lambda cannot refer to itself by name, so it receives itself as `self`. The explicit void
    // return type is needed too: without it the recursive call would come before the type is
    // deduced.
    auto visit = [&](const cd::Json& j, const std::string& file, auto& self) -> void {
        if (j.is_object()) {
            auto type = j.find("type");
            if (type != j.end() && *type == "LocalizeText") {
                auto key = j.find("key");
                // A component whose key is absent or not a string is recorded under an empty key
                // with its file, so it gets looked up like the rest instead of being passed over.
                out.emplace(key != j.end() && key->is_string() ? key->get<std::string>() : "", file);
            }
            // The search goes on inside a matching object too, so components nested at any depth
            // are found.
            for (auto& [k, v] : j.items()) self(v, file, self);
        } else if (j.is_array()) {
            for (auto& v : j) self(v, file, self);
        }
    };
    for (const char* folder : {"scenes", "templates"}) {
        std::filesystem::path dir = cd::test::SourceResourcesDir() / folder;
        // A folder that does not exist adds no keys; iterating over it would throw.
        if (!std::filesystem::is_directory(dir)) continue;
        for (auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (entry.path().extension() != ".json") continue;
            std::string file = std::filesystem::relative(entry.path(), cd::test::SourceResourcesDir()).string();
            visit(cd::ParseJson(cd::test::ReadFile(entry.path()), file), file, visit);
        }
    }
    return out;
}

// Matches "{0}" as well as forms with a suffix such as "{0:F1}", and keeps the suffix, so those
// two count as different. A multiset ignores order, which translations may change, but not number:
// "{1} of {0}" equals "{0}: {1}", while "{0} {0}" does not equal "{0}".
std::multiset<std::string> Placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{\d+[^}]*\})");
    std::multiset<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

// The game's own resources.
class ShippedTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        cd::Log::SetConsoleEnabled(false);
        tables = LocalizationTable::LoadAll();
        for (auto& t : tables)
            if (t->Language() == SystemLanguage::English && !english) english = t;
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // `english` without checking it for null.
        ASSERT_TRUE(english) << "English is what every other language falls back to";
    }
    void TearDown() override { cd::Log::SetConsoleEnabled(true); }

    // Declared before the tables, so it is constructed first and destroyed after they are
    // released.
    cd::Engine engine;
    std::vector<Table> tables;
    Table english;
};

TEST_F(ShippedTablesTest, EveryTableHasExactlyTheKeysOfEnglishWithTheSamePlaceholders) {
    EXPECT_GE(tables.size(), 2u);
    std::set<SystemLanguage> languages;
    for (auto& t : tables) {
        std::string name(cd::ToString(t->Language()));
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty()) << "language " << static_cast<int>(t->Language()) << " is no language";
        EXPECT_TRUE(languages.insert(t->Language()).second) << "a second table for the language is never used";
        const auto& data = t->Data();
        // Both lists are dereferenced below, so the test must stop here if either is absent.
        ASSERT_TRUE(data.keys && data.values);
        EXPECT_EQ(data.keys->size(), data.values->size()) << "every key needs its text";
        // Count() is compared with the raw list: a key listed twice makes the list longer than the
        // number of distinct keys.
        EXPECT_EQ(static_cast<size_t>(data.Count()), data.keys->size()) << "a key is listed twice";

        std::vector<std::string> keys = data.Keys(), englishKeys = english->Data().Keys();
        // Compared as sets, so the order of keys is free, while a missing key and a surplus one
        // both fail.
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
                  std::set<std::string>(englishKeys.begin(), englishKeys.end()));
        for (auto& key : keys) {
            const std::string* text = data.Find(key);
            const std::string* englishText = english->Data().Find(key);
            // A key absent from either table has already failed the set comparison; skipping it
            // here avoids reading through null.
            if (!text || !englishText) continue;
            EXPECT_FALSE(text->empty()) << key;
            EXPECT_EQ(Placeholders(*text), Placeholders(*englishText)) << key << ": " << *text;
        }
    }
    EXPECT_TRUE(languages.count(SystemLanguage::Russian));
}

TEST_F(ShippedTablesTest, EveryKeyTheGameAsksForIsInEveryTable) {
    std::multimap<std::string, std::string> asked;  // key -> who asks
    for (auto& key : KeysAskedByCode()) asked.emplace(key, "code");
    for (auto& [key, file] : KeysAskedByScenes()) asked.emplace(key, file);
    // The settings show languages and quality levels by name, so those names are keys as well and
    // grow with the tables and the engine's levels.
    for (auto& t : tables) asked.emplace(std::string(cd::ToString(t->Language())), "language setting");
    for (auto& name : cd::QualitySettings::names()) asked.emplace(name, "quality setting");

    for (auto& t : tables) {
        SCOPED_TRACE(std::string(cd::ToString(t->Language())));
        Localizator::SetLanguage(t->Language());
        // Without this, a switch that did not take effect would let the lookups below test another
        // language's table under this one's name.
        ASSERT_EQ(Localizator::CurrentLanguage(), t->Language());
        for (auto& [key, who] : asked) EXPECT_NO_THROW(Localizator::GetString(key)) << key << " (" << who << ")";
    }
}

TEST_F(ShippedTablesTest, FormatTextsTakeTheirValue) {
    for (auto& t : tables) {
        Localizator::SetLanguage(t->Language());
        // Both texts must hold exactly one plain "{0}". A missing placeholder, a second one or one
        // with a format suffix fails.
        for (const char* key : {"tooSlow", "Track_AddTime_Text"})
            EXPECT_EQ(Placeholders(Localizator::GetString(key)), std::multiset<std::string>{"{0}"})
                << cd::ToString(t->Language()) << " " << key;
    }
}

}  // namespace
}  // namespace Localization::test
