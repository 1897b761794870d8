/*
 * Converts the advertising service's settings between JSON text and the struct, strictly on the
 * way in. FromFile reads the text and hands it to FromJson, which starts from the defaults and
 * overwrites one field per key it meets; what it refuses ends as std::invalid_argument. ToJson
 * writes the same key names, so a new field needs its line in both.
 */
#include "platform/services/ad_service_settings.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/io/user_file.h"

namespace cd {
namespace {

using json = nlohmann::json;

[[noreturn]] void Fail(const std::string& message) { throw std::invalid_argument("ad service settings: " + message); }

void ReadFlag(const json& v, const std::string& key, bool& out) {
    if (!v.is_boolean()) Fail(fmt::format("\"{}\" must be true or false", key));
    out = v.get<bool>();
}

void ReadSeconds(const json& v, const std::string& key, double& out) {
    if (!v.is_number()) Fail(fmt::format("\"{}\" must be a number of seconds", key));
    double d = v.get<double>();
    // NaN would pass the test for negative values, hence isfinite. Zero is allowed, and out is
    // left alone on a refusal.
    if (!std::isfinite(d) || d < 0) Fail(fmt::format("\"{}\" must be zero or more seconds", key));
    out = d;
}

}  // namespace

AdServiceSettings AdServiceSettings::FromJson(std::string_view text) {
    // With exceptions off, broken text gives a discarded value, so it is reported through Fail and
    // not as the JSON library's own exception type.
    json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) Fail("not valid JSON");
    if (!parsed.is_object()) Fail("not a JSON object");
    AdServiceSettings s;
    for (auto& [key, v] : parsed.items()) {
        if (key == "interstitialReady")
            ReadFlag(v, key, s.interstitialReady);
        else if (key == "rewardedReady")
            ReadFlag(v, key, s.rewardedReady);
        else if (key == "rewardedSeconds")
            ReadSeconds(v, key, s.rewardedSeconds);
        else if (key == "rewardedWatchedToEnd")
            ReadFlag(v, key, s.rewardedWatchedToEnd);
        else if (key == "rewardedClosedAfter")
            ReadSeconds(v, key, s.rewardedClosedAfter);
        else if (key == "startSucceeds")
            ReadFlag(v, key, s.startSucceeds);
        else if (key == "startError") {
            if (!v.is_string()) Fail("\"startError\" must be a text");
            s.startError = v.get<std::string>();
        } else if (key == "startSeconds")
            ReadSeconds(v, key, s.startSeconds);
        else
            Fail(fmt::format("unknown key \"{}\"", key));
    }
    return s;
}

AdServiceSettings AdServiceSettings::FromFile(const std::filesystem::path& path) {
    std::string text;
    try {
        text = UserFile::Read(path, kMaxFileBytes);
    } catch (const UserFileError& e) {
        Fail(e.what());
    }
    try {
        return FromJson(text);
    } catch (const std::invalid_argument& e) {
        // Adds the path to the message FromJson made, as in "ad service settings: not valid JSON
        // (ads.json)".
        throw std::invalid_argument(fmt::format("{} ({})", e.what(), path.string()));
    }
}

std::string AdServiceSettings::ToJson() const {
    nlohmann::ordered_json j;
    j["interstitialReady"] = interstitialReady;
    j["rewardedReady"] = rewardedReady;
    j["rewardedSeconds"] = rewardedSeconds;
    j["rewardedWatchedToEnd"] = rewardedWatchedToEnd;
    j["rewardedClosedAfter"] = rewardedClosedAfter;
    j["startSucceeds"] = startSucceeds;
    j["startError"] = startError;
    j["startSeconds"] = startSeconds;
    // An indent of -1 puts everything on one line. Bytes in startError that are not UTF-8 are
    // replaced, where the default handler would throw, so such a text does not read back the same.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace cd
