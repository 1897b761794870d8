#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cd {

// How the in-process advertising service behaves. The application picks it once (tests and the
// headless run choose what the player would do); requests read it when they are made.
struct AdServiceSettings {
    bool interstitialReady = true;
    bool rewardedReady = true;
    // Real seconds a rewarded video runs when it is watched to the end.
    double rewardedSeconds = 30.0;
    // false: the player closes every video early, after rewardedClosedAfter real seconds.
    bool rewardedWatchedToEnd = true;
    double rewardedClosedAfter = 5.0;
    // Start-up takes startSeconds of real time and then reports success, or failure with startError.
    bool startSucceeds = true;
    std::string startError = "the advertising service could not start";
    double startSeconds = 0.5;

    // A JSON object with any of the fields above by name; absent ones keep their defaults.
    // Throws std::invalid_argument for broken JSON, an unknown key, a wrong type or a negative or
    // non-finite duration, so a typo in a settings file never passes unnoticed.
    static AdServiceSettings FromJson(std::string_view text);
    // FromJson of a file; std::invalid_argument also when it cannot be read.
    // A settings file is small: more than this is not one.
    static constexpr size_t kMaxFileBytes = 1u << 20;
    static AdServiceSettings FromFile(const std::filesystem::path& path);
    std::string ToJson() const;

    bool operator==(const AdServiceSettings&) const = default;
};

}  // namespace cd
