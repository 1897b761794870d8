/*
 * Answers typed lookups from two JSON objects, one read from a file by Load and one filled by
 * Override. Each getter asks Find for the value, checks its type and range, and falls back to the
 * caller's default with a logged warning if it does not fit. A missing key gives the default
 * silently. Both objects live in one application-wide state, and getters work before any Load
 * because they start empty.
 */
#include "platform/services/remote_settings.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/app_static.h"
#include "platform/core/log.h"
#include "platform/device/device.h"

namespace cd {
namespace {

using json = nlohmann::json;

struct RemoteState {
    json loaded = json::object();
    json overrides = json::object();
};

AppStatic<RemoteState> state;

const json* Find(std::string_view key) {
    // Overrides are searched first, which is what lets them win. An override of the wrong type
    // still hides the file's value, and the getter then returns the caller's default.
    for (const json* source : {&state->overrides, &state->loaded}) {
        auto it = source->find(key);
        if (it != source->end()) return &*it;
    }
    return nullptr;
}

void WrongType(std::string_view key, const json& value, std::string_view wanted) {
    Log::Warningf("RemoteSettings: \"{}\" is {} ({}), not {}; using the default", key, value.type_name(),
                  value.dump(-1, ' ', false, json::error_handler_t::replace), wanted);
}

}  // namespace

bool RemoteSettings::Load(const std::filesystem::path& path) {
    // Cleared before anything can fail, so an unsuccessful reload leaves no values from the
    // previous file. Overrides are untouched.
    state->loaded = json::object();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // A missing file is a normal case and logged as information; one that exists but cannot be
        // opened is an error.
        if (std::filesystem::exists(path, ec))
            Log::Errorf("RemoteSettings: cannot read {}", path.string());
        else
            Log::Infof("RemoteSettings: no {}, using the defaults", path.string());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    json parsed = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Errorf("RemoteSettings: {} is not a JSON object; using the defaults", path.string());
        return false;
    }
    state->loaded = std::move(parsed);
    return true;
}

bool RemoteSettings::Load() { return Load(Device::PersistentDataPath() / "remote_settings.json"); }

bool RemoteSettings::GetBool(std::string_view key, bool fallback) {
    const json* v = Find(key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    WrongType(key, *v, "a flag");
    return fallback;
}

int RemoteSettings::GetInt(std::string_view key, int fallback) {
    const json* v = Find(key);
    if (!v) return fallback;
    // is_number_integer is also true for unsigned values, hence the second test. The parser stores
    // 5 as unsigned and -5 as signed, while Override with an int stores signed, so both branches
    // are needed.
    if (v->is_number_integer() && !v->is_number_unsigned()) {
        auto n = v->get<std::int64_t>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return static_cast<int>(n);
    } else if (v->is_number_unsigned()) {
        auto n = v->get<std::uint64_t>();
        // Compared as unsigned, so a value above the signed 64-bit range cannot wrap to a negative
        // number and pass.
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(n);
    } else if (v->is_number_float()) {
        double d = v->get<double>();
        // Accepts 30.0 as 30 and refuses 30.5. The range is checked before the cast, because
        // converting an out-of-range double to int is undefined.
        if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
    }
    WrongType(key, *v, "a whole number within int range");
    return fallback;
}

float RemoteSettings::GetFloat(std::string_view key, float fallback) {
    const json* v = Find(key);
    if (!v) return fallback;
    if (v->is_number()) {
        double d = v->get<double>();
        // Checked as a double before narrowing: 1e39 is finite as a double but too large for a
        // float, so it gives the default.
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
    }
    WrongType(key, *v, "a number within float range");
    return fallback;
}

std::string RemoteSettings::GetString(std::string_view key, std::string_view fallback) {
    const json* v = Find(key);
    if (!v) return std::string(fallback);
    if (v->is_string()) return v->get<std::string>();
    WrongType(key, *v, "a text");
    return std::string(fallback);
}

// Overrides keep the type they are given and meet the same checks as file values: an int 1 read
// with GetBool gives the default, while a double 2.0 read with GetInt gives 2.
void RemoteSettings::Override(std::string_view key, bool value) { state->overrides[std::string(key)] = value; }
void RemoteSettings::Override(std::string_view key, int value) { state->overrides[std::string(key)] = value; }
void RemoteSettings::Override(std::string_view key, double value) { state->overrides[std::string(key)] = value; }
void RemoteSettings::Override(std::string_view key, std::string_view value) {
    state->overrides[std::string(key)] = std::string(value);
}
void RemoteSettings::ClearOverrides() { state->overrides = json::object(); }

}  // namespace cd
