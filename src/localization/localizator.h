#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/event.h"
#include "platform/device/system_language.h"

namespace Localization {

// A key that the current table does not hold. Every key that code or scenes ask for must be in
// every table, so this is a fault of the tables, not a condition to handle.
class KeyNotFoundError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// Every text the player reads, by key, in the current language. The language is remembered in
// the preference "lang" by its name ("English"); a language without a table ends up in English.
// Main thread only.
class Localizator {
public:
    static constexpr cd::SystemLanguage DefaultLanguage = cd::SystemLanguage::English;
    static constexpr std::string_view kLanguageKey = "lang";

    // The text under the key, with every backslash-n made a line break. A missing key is logged
    // ("Key not found: KEY") and thrown as KeyNotFoundError; there is no fallback text.
    static std::string GetString(std::string_view key);
    // The keys of the current table, in its order.
    static std::vector<std::string> GetKeys();
    // Loads the language's table (English when it has none), stores the language under "lang" and
    // raises OnLanguageChange. A failing listener stops the notification and reaches the caller.
    static void SetLanguage(cd::SystemLanguage target);
    // The language last asked for; Afrikaans (0) before any.
    static cd::SystemLanguage CurrentLanguage();

    // After every switch, also the inner one of a fall-back to English.
    static inline cd::StaticEvent<> OnLanguageChange;

private:
    static void Init();
    static void LoadStrings(cd::SystemLanguage language);
};

}  // namespace Localization
