#pragma once

#include <optional>
#include <string_view>

namespace cd {

// The device languages, by the engine's fixed numbering: alphabetical, Unknown last.
// Stored values are these numbers and names, so never reorder or rename.
enum class SystemLanguage {
    Afrikaans = 0,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English = 10,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian = 20,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian = 30,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

// The member name ("English"); "" for a value outside the enumeration.
std::string_view ToString(SystemLanguage language);
// The member name exactly as ToString writes it (case-sensitive); empty otherwise.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name);

// From a POSIX locale such as "ru_RU.UTF-8", "pt_BR", "zh_TW.UTF-8" by its ISO 639 code;
// "C", "POSIX", "" and codes we do not know give Unknown.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

}  // namespace cd
