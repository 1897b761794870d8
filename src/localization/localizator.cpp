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
    // No table could be read at all: every text shows its key, and that was said once.
    bool keysOnly = false;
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
    if (g_state->currentStrings || g_state->keysOnly) return;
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
    // A table that cannot be read (none there, a broken file met while listing them): stay with
    // the language whose table is still in place. With none in place the game goes on showing
    // the keys, said once, rather than failing every text of every frame.
    auto cannotRead = [&](const std::exception& e) {
        if (s.currentStrings) {
            s.currentLanguage = previous;
            return false;
        }
        if (!s.keysOnly)
            cd::Log::Errorf("Localizator: no text table can be read ({}); the texts show their keys", e.what());
        s.keysOnly = true;
        OnLanguageChange.Invoke();
        return true;
    };
    try {
        LoadStrings(target);
    } catch (const cd::ResourceError& e) {
        if (cannotRead(e)) return;
        throw;
    } catch (const cd::JsonError& e) {
        if (cannotRead(e)) return;
        throw;
    }
    if (s.currentStrings) s.keysOnly = false;  // (a fall-back to English may have found none)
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
    if (g_state->keysOnly) return std::string(key);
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
    if (g_state->keysOnly) return {};
    return g_state->currentStrings->Keys();
}

cd::SystemLanguage Localizator::CurrentLanguage() { return g_state->currentLanguage; }

}  // namespace Localization
