#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device/system_language.h"
#include "utils/serializable_dictionary.h"

namespace Localization {

// The texts of one language, a configuration asset of the built-in resources
// (resources/localization/*.json). Keys are the same in every language; texts may hold the two
// characters backslash and n for a line break, and {0} where the caller puts a value.
class LocalizationTable {
public:
    static constexpr const char* kKind = "LocalizationTable";

    // Key to text.
    class Strings : public Utils::SerializableDictionary<std::string, std::string> {};

    cd::SystemLanguage language = cd::SystemLanguage::Afrikaans;
    Strings data;

    cd::SystemLanguage Language() const { return language; }
    const Strings& Data() const { return data; }

    // Every table of the built-in resources, in the resources' listing order (by name).
    static std::vector<std::shared_ptr<const LocalizationTable>> LoadAll();

    template <class V>
    void Reflect(V& v) {
        v("language", language);
        v("data", data);
    }
};

}  // namespace Localization
