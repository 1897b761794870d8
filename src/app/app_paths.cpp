/*
 * Turns command-line choices and the running binary's location into the folders a run uses.
 * Resources are searched in a fixed order and the first match wins. The data folder is checked,
 * then registered with the device, and its path is handed back for the preferences and ghosts
 * helpers, which only append a name to it.
 */
#include "app/app_paths.h"

#include <fmt/format.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "platform/device/device.h"
#include "platform/io/preferences.h"
#include "platform/io/preferences_store.h"

namespace cd::app {

std::filesystem::path InstalledResources(const std::filesystem::path& exe) {
    // Strips the file name, then the bin folder: /opt/game/bin/citydrive gives
    // /opt/game/share/citydrive.
    return exe.parent_path().parent_path() / "share" / "citydrive";
}

std::filesystem::path ResolveResources(const std::string& given) {
    // A given folder wins without any check that it exists or holds resources.
    if (!given.empty()) return std::filesystem::absolute(given);
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error(fmt::format("cannot find the game's resources: {} (give --resources DIR)",
                                                 ec.message()));
    // An installed game keeps them in share/citydrive beside its bin/; it never looks anywhere else.
    auto installed = InstalledResources(exe);
    // A failed lookup counts as absent here, so the search goes on instead of throwing.
    if (std::filesystem::is_regular_file(installed / "AssetBundleConfig.json", ec)) return installed;
    // A program still in its build folder runs on the source tree's resources.
    const std::filesystem::path build = CITYDRIVE_BUILD_DIR;
    auto rel = exe.lexically_relative(build);
    // Compared by whole path components: for build folder /src/build, /src/build/bin/x gives bin/x
    // and matches, while /src/build2/x gives ../build2/x and does not.
    if (!rel.empty() && *rel.begin() != "..") return CITYDRIVE_SOURCE_RESOURCES;
    throw std::runtime_error(fmt::format("cannot find the game's resources in {} (give --resources DIR)",
                                         installed.string()));
}

std::filesystem::path ResolveDataDir(const std::string& given, DataDirUse use) {
    // Made here, not by the device, so that a folder that cannot be made is said once, here.
    std::filesystem::path p = given.empty() ? Device::PersistentDataLocation() : std::filesystem::absolute(given);
    std::error_code ec;
    if (use == DataDirUse::Read) {
        auto status = std::filesystem::status(p, ec);
        // A missing path may also set the error code, so the type is tested to let it through.
        if (ec && status.type() != std::filesystem::file_type::not_found)
            throw std::runtime_error(fmt::format("the data folder '{}' cannot be read: {}", p.string(), ec.message()));
        if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
            throw std::runtime_error(fmt::format("the data folder '{}' is not a folder", p.string()));
        Device::SetPersistentDataPath(p);
        return p;
    }
    std::filesystem::create_directories(p, ec);
    if (ec || !std::filesystem::is_directory(p))
        throw std::runtime_error(fmt::format("the data folder '{}' cannot be created: {}", p.string(),
                                             ec ? ec.message() : "something else is in its place"));
    // Registered only after the checks, so a throw leaves the device's path unchanged.
    Device::SetPersistentDataPath(p);
    return p;
}

std::filesystem::path PreferencesFile(const std::filesystem::path& dataDir) { return dataDir / "prefs.json"; }

std::filesystem::path GhostsFolder(const std::filesystem::path& dataDir) { return dataDir / "ghosts"; }

void UsePreferencesIn(const std::filesystem::path& dataDir, PreferencesStore::Access access) {
    Preferences::Use(std::make_shared<PreferencesStore>(PreferencesFile(dataDir), nullptr, access));
}

}  // namespace cd::app
