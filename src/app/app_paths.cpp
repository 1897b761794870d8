#include "app/app_paths.h"

#include <fmt/format.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "platform/device/device.h"
#include "platform/io/preferences.h"
#include "platform/io/preferences_store.h"

namespace cd::app {

std::filesystem::path ResolveResources(const std::string& given) {
    if (!given.empty()) return std::filesystem::absolute(given);
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto installed = exe.parent_path().parent_path() / "share" / "citydrive" / "resources";
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return CITYDRIVE_SOURCE_RESOURCES;
}

std::filesystem::path ResolveDataDir(const std::string& given, DataDirUse use) {
    // Made here, not by the device, so that a folder that cannot be made is said once, here.
    std::filesystem::path p = given.empty() ? Device::PersistentDataLocation() : std::filesystem::absolute(given);
    std::error_code ec;
    if (use == DataDirUse::Read) {
        auto status = std::filesystem::status(p, ec);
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
    Device::SetPersistentDataPath(p);
    return p;
}

std::filesystem::path PreferencesFile(const std::filesystem::path& dataDir) { return dataDir / "prefs.json"; }

std::filesystem::path GhostsFolder(const std::filesystem::path& dataDir) { return dataDir / "ghosts"; }

void UsePreferencesIn(const std::filesystem::path& dataDir, PreferencesStore::Access access) {
    Preferences::Use(std::make_shared<PreferencesStore>(PreferencesFile(dataDir), nullptr, access));
}

}  // namespace cd::app
