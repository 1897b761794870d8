#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "localization/localizator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/system_language.h"
#include "platform/io/preferences.h"
#include "support/test_support.h"

namespace Localization::test {

using Texts = std::vector<std::pair<std::string, std::string>>;

// An engine on a resources folder of its own, so each test ships exactly the tables it needs.
// Tables are listed on the first lookup: write them before that.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        cd::Log::SetConsoleEnabled(false);
        engine.emplace(cd::EngineOptions{.resources = dir.path()});
    }
    void TearDown() override {
        engine.reset();
        cd::Log::SetConsoleEnabled(true);
    }

    void WriteTable(const std::string& name, cd::SystemLanguage language, const Texts& texts) {
        nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
        for (auto& [k, v] : texts) {
            keys.push_back(k);
            values.push_back(v);
        }
        WriteRaw(name, {{"kind", "LocalizationTable"},
                        {"language", static_cast<int>(language)},
                        {"data", {{"keys", keys}, {"values", values}}}});
    }
    void WriteRaw(const std::string& name, const nlohmann::json& doc) {
        std::filesystem::create_directories(dir / "localization");
        cd::test::WriteFile(dir / ("localization/" + name + ".json"), doc.dump());
    }
    // The usual pair: English and Russian with the same keys.
    void WriteEnglishAndRussian() {
        WriteTable("english", cd::SystemLanguage::English, {{"Garage", "Garage"}, {"Two", "one\\ntwo"}});
        WriteTable("russian", cd::SystemLanguage::Russian, {{"Garage", "Гараж"}, {"Two", "раз\\nдва"}});
    }

    // Records the stored "lang" at every language-change event.
    std::vector<std::string>& RecordChanges() {
        Localizator::OnLanguageChange.SubscribeUnowned(
            [this] { changes.push_back(cd::Preferences::GetString(Localizator::kLanguageKey)); });
        return changes;
    }

    cd::test::TempDir dir;
    std::optional<cd::Engine> engine;
    std::vector<std::string> changes;
};

}  // namespace Localization::test
