/*
 * Keeps what the game asks of its device in one DeviceState and answers the Device calls from it,
 * falling back on build macros, environment variables and the user database where nothing has been
 * set. Language and streaming folder are worked out on each call until overridden, while the
 * default data folder is stored once found. Addresses pass a check and are recorded before the
 * launcher switch decides whether a child process starts. The development flag is the exception:
 * it is held by Log, so it needs its own reset hook here.
 */
#include "platform/device/device.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/core/app_static.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

// POSIX leaves this declaration to the program; Launch passes it on so the opener inherits the
// game's environment.
extern char** environ;

namespace cd {
namespace {

#if defined(__ANDROID__)
constexpr RuntimePlatform kBuildPlatform = RuntimePlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
// iOS defines __APPLE__ too, so this test has to come before the plain macOS one.
constexpr RuntimePlatform kBuildPlatform = RuntimePlatform::IOS;
#elif defined(__APPLE__)
constexpr RuntimePlatform kBuildPlatform = RuntimePlatform::MacOS;
#elif defined(_WIN32)
constexpr RuntimePlatform kBuildPlatform = RuntimePlatform::Windows;
#else
// Any system not matched above counts as Linux.
constexpr RuntimePlatform kBuildPlatform = RuntimePlatform::Linux;
#endif

struct DeviceState {
    std::optional<SystemLanguage> language;
    RuntimePlatform platform = kBuildPlatform;
    NetworkReachability reachability = NetworkReachability::ViaLocalAreaNetwork;
    SleepTimeout sleepTimeout = SleepTimeout::SystemSetting;
    int targetFrameRate = -1;
    std::vector<std::string> openedUrls;
    bool urlLauncher = false;
    std::filesystem::path dataPath;  // empty: the default
    // This flag and the next describe the current dataPath only, so whatever changes the path must
    // clear both.
    bool dataPathReady = false;
    bool dataPathFailureLogged = false;
    std::filesystem::path streamingPath;  // empty: the default
};

AppStatic<DeviceState> state;

// The development flag lives in the log; bring it back to off with every new run as well.
[[maybe_unused]] const bool developmentFlagReset = [] {
    AppStatics::Register([] { Log::SetDevelopmentBuild(false); });
    return true;
}();

// A variable set to an empty string counts as unset: with LC_ALL="" and LANG="ru_RU.UTF-8" the
// result is LANG's value. The pointer belongs to the environment, so use it before anything
// changes a variable.
const char* FirstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return nullptr;
}

// Gives an empty path when HOME is unset or empty and the user database has no answer either,
// which includes an entry too large for the buffer. pw_dir points into that local buffer;
// converting it to a path on return makes the copy that outlives it.
std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) return found->pw_dir;
    return {};
}

std::filesystem::path DefaultDataPath() {
    // XDG says a relative value is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "citydrive";
    auto home = HomeFolder();
    if (!home.empty()) return home / ".local" / "share" / "citydrive";
    return std::filesystem::temp_directory_path() / "citydrive";
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != prefix[i]) return false;
    return true;
}

// Why an address is refused, or nullptr when it may be opened.
const char* RefusalReason(std::string_view url) {
    std::size_t schemeLength;
    if (StartsWithIgnoreCase(url, "https://"))
        schemeLength = 8;
    else if (StartsWithIgnoreCase(url, "http://"))
        schemeLength = 7;
    else
        return "only http and https addresses are opened";
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters without this cast. As it stands, non-ASCII bytes pass.
        auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) return "spaces and control characters are not allowed";
    }
    std::string_view rest = url.substr(schemeLength);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    auto at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (host.empty() || host.front() == ':') return "the address has no host";
    return nullptr;
}

// For the log: a refused address may hold anything.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 200)) {
        auto b = static_cast<unsigned char>(c);
        out += (b < 0x20 || b == 0x7F) ? '?' : c;
    }
    if (text.size() > 200) out += "...";
    return out;
}

bool Launch(const std::string& url) {
    // The address goes to the opener as one argument; no shell ever sees it.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid;
    // The error number is the return value, not errno. Success means only that the opener started;
    // its exit status is never looked at.
    int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log::Errorf("OpenUrl: could not start {}: {}", program, std::strerror(error));
        return false;
    }
    // Reap the opener when it ends so it leaves no zombie; the game does not wait for it.
    std::thread([pid] {
        int status;
        // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

std::string_view ToString(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Linux:
            return "Linux";
        case RuntimePlatform::Windows:
            return "Windows";
        case RuntimePlatform::MacOS:
            return "macOS";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IOS:
            return "iOS";
    }
    // Reached only by a value cast from outside the enumeration.
    return "";
}

std::string_view ToString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "NotReachable";
        case NetworkReachability::ViaCarrier:
            return "ViaCarrier";
        case NetworkReachability::ViaLocalAreaNetwork:
            return "ViaLocalAreaNetwork";
    }
    return "";
}

SystemLanguage Device::GetSystemLanguage() {
    if (state->language) return *state->language;
    const char* locale = FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    return SystemLanguageFromLocale(locale ? locale : "");
}

void Device::SetSystemLanguage(SystemLanguage language) { state->language = language; }
void Device::ClearSystemLanguageOverride() { state->language.reset(); }

RuntimePlatform Device::Platform() { return state->platform; }
void Device::SetPlatform(RuntimePlatform platform) { state->platform = platform; }

NetworkReachability Device::Reachability() { return state->reachability; }
void Device::SetReachability(NetworkReachability reachability) { state->reachability = reachability; }

bool Device::IsDevelopmentBuild() { return Log::DevelopmentBuild(); }
void Device::SetDevelopmentBuild(bool on) { Log::SetDevelopmentBuild(on); }

SleepTimeout Device::GetSleepTimeout() { return state->sleepTimeout; }
void Device::SetSleepTimeout(SleepTimeout timeout) { state->sleepTimeout = timeout; }

int Device::TargetFrameRate() { return state->targetFrameRate; }
void Device::SetTargetFrameRate(int framesPerSecond) {
    // Zero and negative rates collapse to -1, so readers have a single "no target" value to test:
    // -30 reads back as -1, 60 as 60.
    state->targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

bool Device::OpenUrl(std::string_view url) {
    if (const char* reason = RefusalReason(url)) {
        Log::Warningf("OpenUrl: refused \"{}\": {}", Printable(url), reason);
        return false;
    }
    // Recorded before the launch, so an address stays in the list even if the opener fails to
    // start. The stored string also supplies the null-terminated text Launch needs, which a
    // string_view does not promise.
    state->openedUrls.emplace_back(url);
    if (!state->urlLauncher) return true;
    return Launch(state->openedUrls.back());
}

const std::vector<std::string>& Device::OpenedUrls() { return state->openedUrls; }
void Device::SetUrlLauncherEnabled(bool on) { state->urlLauncher = on; }
bool Device::UrlLauncherEnabled() { return state->urlLauncher; }

std::filesystem::path Device::PersistentDataLocation() {
    auto& s = *state;
    // The default is kept once found, so later changes to XDG_DATA_HOME or HOME have no effect
    // until an empty path is set.
    if (s.dataPath.empty()) s.dataPath = DefaultDataPath();
    return s.dataPath;
}

std::filesystem::path Device::PersistentDataPath() {
    auto& s = *state;
    // Called for its side effect: it fills dataPath, which must not be empty when the folders are
    // created below.
    PersistentDataLocation();
    if (!s.dataPathReady) {
        std::error_code ec;
        std::filesystem::create_directories(s.dataPath, ec);
        if (!ec) {
            s.dataPathReady = true;
        } else if (!s.dataPathFailureLogged) {
            // Tried again on every use; said once.
            s.dataPathFailureLogged = true;
            Log::Errorf("Device: cannot create the data folder {}: {}", s.dataPath.string(), ec.message());
        }
    }
    // Returned even when the folder could not be made, so callers must still expect their own file
    // operations to fail.
    return s.dataPath;
}

void Device::SetPersistentDataPath(const std::filesystem::path& path) {
    state->dataPath = path;
    state->dataPathReady = false;
    state->dataPathFailureLogged = false;
}

std::filesystem::path Device::StreamingAssetsPath() {
    // The read-only content shipped with the game sits with the built-in resources, wherever the
    // run found them (an installed game has no source tree to fall back on).
    if (state->streamingPath.empty()) return Resources::Root() / "streaming";
    return state->streamingPath;
}

void Device::SetStreamingAssetsPath(const std::filesystem::path& path) { state->streamingPath = path; }

}  // namespace cd
