/*
 * Turns SystemLanguage values into names and back, and picks a language from a locale string.
 * Names sit in a table indexed by the enum's number, so ToString is a bounds-checked lookup and
 * ParseSystemLanguage a search whose index is the answer. Locales are cut into language code and
 * remainder, then matched against a second table; Chinese alone is settled apart, because its
 * result also depends on territory or script.
 */
#include "platform/device/system_language.h"

#include <array>
#include <utility>

namespace cd {
namespace {

// Position is the enum value: kNames[10] is "English" because SystemLanguage::English is 10. The
// assert below ties only the count to the enum, so the order has to be kept by hand.
constexpr std::array<std::string_view, 43> kNames = {
    "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
    "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
    "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
    "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
    "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Unknown"};
static_assert(static_cast<int>(SystemLanguage::Unknown) + 1 == kNames.size());

using L = SystemLanguage;
// Several codes may lead to one language, as "he" and "iw" both do to Hebrew. "zh" has no row,
// since SystemLanguageFromLocale handles it before searching here.
constexpr std::pair<std::string_view, SystemLanguage> kIsoCodes[] = {
    {"af", L::Afrikaans},     {"ar", L::Arabic},        {"eu", L::Basque},        {"be", L::Belarusian},
    {"bg", L::Bulgarian},     {"ca", L::Catalan},       {"cs", L::Czech},         {"da", L::Danish},
    {"nl", L::Dutch},         {"en", L::English},       {"et", L::Estonian},      {"fo", L::Faroese},
    {"fi", L::Finnish},       {"fr", L::French},        {"de", L::German},        {"el", L::Greek},
    {"he", L::Hebrew},        {"iw", L::Hebrew},        {"hu", L::Hungarian},     {"is", L::Icelandic},
    {"id", L::Indonesian},    {"in", L::Indonesian},    {"it", L::Italian},       {"ja", L::Japanese},
    {"ko", L::Korean},        {"lv", L::Latvian},       {"lt", L::Lithuanian},    {"no", L::Norwegian},
    {"nb", L::Norwegian},     {"nn", L::Norwegian},     {"pl", L::Polish},        {"pt", L::Portuguese},
    {"ro", L::Romanian},      {"ru", L::Russian},       {"sh", L::SerboCroatian}, {"sr", L::SerboCroatian},
    {"hr", L::SerboCroatian}, {"bs", L::SerboCroatian}, {"sk", L::Slovak},        {"sl", L::Slovenian},
    {"es", L::Spanish},       {"sv", L::Swedish},       {"th", L::Thai},          {"tr", L::Turkish},
    {"uk", L::Ukrainian},     {"vi", L::Vietnamese},
};

// ASCII only, so the result does not depend on the process's C locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

SystemLanguage Chinese(std::string_view territoryAndScript) {
    // zh_CN, zh_SG and the Hans script write simplified characters; Taiwan, Hong Kong, Macau
    // and the Hant script traditional ones.
    for (std::string_view simplified : {"CN", "SG", "Hans"})
        if (EqualsIgnoreCase(territoryAndScript, simplified)) return L::ChineseSimplified;
    for (std::string_view traditional : {"TW", "HK", "MO", "Hant"})
        if (EqualsIgnoreCase(territoryAndScript, traditional)) return L::ChineseTraditional;
    // Reached for a plain "zh", whose remainder is empty, and for a territory in neither list.
    return L::Chinese;
}

}  // namespace

std::string_view ToString(SystemLanguage language) {
    // A negative value becomes a huge size_t, so the one comparison below rejects both ends of the
    // range.
    auto i = static_cast<std::size_t>(language);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<SystemLanguage>(i);
    return std::nullopt;
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; some systems write "-" for "_".
    auto end = locale.find_first_of(".@");
    // Without a codeset or modifier `end` is npos and substr keeps the whole text. "pt_BR.UTF-8"
    // becomes name "pt_BR", code "pt" and rest "BR".
    std::string_view name = locale.substr(0, end);
    auto sep = name.find_first_of("_-");
    std::string_view code = name.substr(0, sep);
    std::string_view rest = sep == std::string_view::npos ? std::string_view() : name.substr(sep + 1);
    // This turns away "C", "POSIX" and the empty locale before the table is searched.
    if (code.size() < 2 || code.size() > 3) return L::Unknown;
    if (EqualsIgnoreCase(code, "zh")) {
        // "zh_Hant_TW": the script comes first and decides.
        return Chinese(rest.substr(0, rest.find_first_of("_-")));
    }
    for (auto& [iso, language] : kIsoCodes)
        if (EqualsIgnoreCase(code, iso)) return language;
    return L::Unknown;
}

}  // namespace cd
