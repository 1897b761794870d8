#include "localization/localizator.h"

#include <fmt/format.h>

#include <memory>

#include "localization/localization_table.h"
#include "platform/core/app_static.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/io/preferences.h"

namespace Localization {
namespace {

#ifdef _WIN32
constexpr std::string_view kNewLine = "\r\n";
#else
constexpr std::string_view kNewLine = "\n";
#endif

struct State {
    // Keeps the table alive; currentStrings points into it and is never copied.
    std::shared_ptr<const LocalizationTable> table;
    const LocalizationTable::Strings* currentStrings = nullptr;
    cd::SystemLanguage currentLanguage = cd::SystemLanguage::Afrikaans;
};

cd::AppStatic<State> g_state;

std::string WithLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", from)) {
        out.append(text, from, at - from);
        out += kNewLine;
        from = at + 2;
    }
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace

void Localizator::Init() {
    if (g_state->currentStrings) return;
    std::string name = cd::Preferences::GetString(kLanguageKey);
    if (name.empty()) name = cd::ToString(DefaultLanguage);
    auto language = cd::ParseSystemLanguage(name);
    if (!language) {
        // A damaged preference must not take every text of the game down with it.
        cd::Log::Errorf("Unknown language in the preference \"{}\": \"{}\"; using {}", kLanguageKey, name,
                        cd::ToString(DefaultLanguage));
        language = DefaultLanguage;
    }
    SetLanguage(*language);
}

void Localizator::SetLanguage(cd::SystemLanguage target) {
    State& s = g_state;
    const cd::SystemLanguage previous = s.currentLanguage;
    s.currentLanguage = target;
    try {
        LoadStrings(target);
    } catch (const cd::ResourceError&) {
        // No table could be loaded: stay with the language whose table is still in place.
        s.currentLanguage = previous;
        throw;
    } catch (const cd::JsonError&) {  // a broken resource file met while listing the tables
        s.currentLanguage = previous;
        throw;
    }
    // A fall-back has already switched to English and written it; this writes it once more.
    cd::Preferences::SetString(kLanguageKey, cd::ToString(s.currentLanguage));
    OnLanguageChange.Invoke();
}

void Localizator::LoadStrings(cd::SystemLanguage language) {
    for (auto& table : LocalizationTable::LoadAll()) {
        if (table->language != language) continue;
        g_state->table = table;
        g_state->currentStrings = &table->data;
        return;
    }
    if (language == DefaultLanguage)
        throw cd::ResourceError(
            fmt::format("no LocalizationTable for {} in the built-in resources", cd::ToString(DefaultLanguage)));
    SetLanguage(DefaultLanguage);
}

std::string Localizator::GetString(std::string_view key) {
    Init();
    const std::string* text = nullptr;
    if (!g_state->currentStrings->TryGetValue(std::string(key), text)) {
        cd::Log::Error(fmt::format("Key not found: {}", key));
        throw KeyNotFoundError(
            fmt::format("the {} table has no key \"{}\"", cd::ToString(g_state->currentLanguage), key));
    }
    // A key read without a text (a table whose lists differ in length) is just as broken.
    if (!text) {
        cd::Log::Error(fmt::format("Key has no text: {}", key));
        throw KeyNotFoundError(
            fmt::format("the {} table has no text for the key \"{}\"", cd::ToString(g_state->currentLanguage), key));
    }
    return WithLineBreaks(*text);
}

std::vector<std::string> Localizator::GetKeys() {
    Init();
    return g_state->currentStrings->Keys();
}

cd::SystemLanguage Localizator::CurrentLanguage() { return g_state->currentLanguage; }

}  // namespace Localization
