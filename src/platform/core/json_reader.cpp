#include "platform/core/json_reader.h"

#include <algorithm>

namespace cd {

bool JsonReader::Mismatch(const std::string& at, const Json& j, const char* wanted) const {
    if (strict_) throw JsonError(fmt::format("{}: expected {}, found {}", at, wanted, j.dump()));
    return false;
}

void JsonReader::Finish() const {
    if (!strict_) return;
    size_t expected = object_.size();
    if (!skipKey_.empty() && object_.contains(skipKey_)) --expected;
    if (seen_.size() == expected) return;
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        if (it.key() == skipKey_) continue;
        if (std::find(seen_.begin(), seen_.end(), it.key()) != seen_.end()) continue;
        throw JsonError(fmt::format("{}: unknown field '{}'", path_.empty() ? std::string("record") : path_, it.key()));
    }
}

Json ParseJson(std::string_view text, std::string_view what) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw JsonError(fmt::format("{} is not JSON: {}", what, e.what()));
    }
}

}  // namespace cd
