#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/system_language.h"

namespace cd {

// The operating system the game runs on.
enum class RuntimePlatform { Linux, Windows, MacOS, Android, IOS };
// "Linux", "Windows", "macOS", "Android", "iOS": the spellings content addresses use.
std::string_view ToString(RuntimePlatform platform);

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalAreaNetwork };
std::string_view ToString(NetworkReachability reachability);

enum class SleepTimeout { NeverSleep, SystemSetting };

// What the game asks of the device. Everything here is per run: each run starts from the
// environment and the defaults, whatever an earlier run (or test) set.
class Device {
public:
    // From LC_ALL, LC_MESSAGES, LANG (the first set and non-empty) unless overridden.
    static SystemLanguage GetSystemLanguage();
    static void SetSystemLanguage(SystemLanguage language);
    static void ClearSystemLanguageOverride();

    // The platform this build runs on, unless overridden.
    static RuntimePlatform Platform();
    static std::string_view PlatformName() { return ToString(Platform()); }
    static void SetPlatform(RuntimePlatform platform);

    // A setting, not a probe: the desktop build counts as on a local network until told otherwise.
    static NetworkReachability Reachability();
    static bool IsNetworkReachable() { return Reachability() != NetworkReachability::NotReachable; }
    static void SetReachability(NetworkReachability reachability);

    // The same flag as Log::DevelopmentBuild; off at the start of each run.
    static bool IsDevelopmentBuild();
    static void SetDevelopmentBuild(bool on);

    static SleepTimeout GetSleepTimeout();
    static void SetSleepTimeout(SleepTimeout timeout);

    // Frames per second the front-end aims for; -1 (the default, or any value <= 0) leaves it to the platform.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Opens an http or https address in the user's browser. Anything else (other schemes, no host,
    // spaces or control characters) is refused and logged. Every accepted address is recorded;
    // it reaches the browser only while the launcher is enabled. False when refused or when the
    // launcher could not be started.
    static bool OpenUrl(std::string_view url);
    static const std::vector<std::string>& OpenedUrls();
    // Off by default (tests, headless runs); the windowed game turns it on.
    static void SetUrlLauncherEnabled(bool on);
    static bool UrlLauncherEnabled();

    // Where the game keeps what it writes: $XDG_DATA_HOME/citydrive, else ~/.local/share/citydrive.
    // Created on first use. An empty path goes back to the default.
    static std::filesystem::path PersistentDataPath();
    static void SetPersistentDataPath(const std::filesystem::path& path);
    // Where PersistentDataPath is (the one set, else the per-user default), without making it.
    static std::filesystem::path PersistentDataLocation();

    // Content shipped with the game, read-only; by default the "streaming" folder of the resources.
    static std::filesystem::path StreamingAssetsPath();
    static void SetStreamingAssetsPath(const std::filesystem::path& path);
};

}  // namespace cd
