#include "asset_bundles/asset_bundle_cache.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "asset_bundles/asset_bundle_config.h"
#include "asset_bundles/asset_bundle_loader.h"
#include "asset_bundles/bundle_name.h"
#include "platform/core/app_static.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/io/bundle_archive.h"
#include "platform/io/bundle_stream_check.h"
#include "platform/io/http_client.h"

namespace AssetBundleLoading {
namespace {

namespace fs = std::filesystem;

cd::AppStatic<std::string> g_cachePath;

// "7", "07", "+7" read as 7; anything else, a number out of range included, reads as no version.
bool ReadsAsVersion(std::string_view name, int version) {
    bool negative = false;
    if (!name.empty() && (name.front() == '+' || name.front() == '-')) {
        negative = name.front() == '-';
        name.remove_prefix(1);
    }
    if (name.empty()) return false;
    for (char c : name)
        if (c < '0' || c > '9') return false;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (ec != std::errc() || end != name.data() + name.size()) return false;
    return (negative ? -value : value) == version;
}

bool IsLink(const fs::path& path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

std::string VersionFolder() {
    return fmt::format("{}/{}", AssetBundleCache::cachePath(), AssetBundleConfig::Version());
}

// The cache root and the version folder are never followed through a symbolic link: writes would
// land outside the cache, and the clean-up would delete the link target's other folders.
// Throws naming the link.
void CheckNoLinks() {
    const std::string& root = AssetBundleCache::cachePath();
    const std::string versionFolder = VersionFolder();
    for (const std::string* folder : {&root, &versionFolder}) {
        if (IsLink(*folder))
            throw std::runtime_error(
                fmt::format("AssetBundleCache: {} '{}' is a symbolic link; the cache is not used through links",
                            folder == &root ? "the cache root" : "the version folder", *folder));
    }
}

// Deleting what is already gone is fine; anything else is reported.
void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        cd::Log::Errorf("AssetBundleCache: cannot delete {}: {}", path, ec.message());
}

}  // namespace

const std::string& AssetBundleCache::cachePath() {
    if (g_cachePath->empty()) g_cachePath = cd::Device::PersistentDataPath().string() + "/AssetBundles";
    return *g_cachePath;
}

std::string AssetBundleCache::GetPath(const std::string& name) {
    CheckBundleName(name);
    return VersionFolder() + "/" + name;
}

bool AssetBundleCache::Exist(const std::string& name) const {
    std::string path = GetPath(name);
    if (IsLink(cachePath()) || IsLink(VersionFolder())) return false;  // nothing is cached through a link
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void AssetBundleCache::Remove(const std::string& name) {
    std::string path = GetPath(name);
    CheckNoLinks();
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) return;  // never a folder someone put there
    fs::remove(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("AssetBundleCache: cannot delete the cached bundle", path, ec);
}

void AssetBundleCache::RemovePreviousVersions() {
    const std::string& root = cachePath();
    if (IsLink(root)) {
        cd::Log::Errorf("AssetBundleCache: the cache root '{}' is a symbolic link; nothing in it is removed", root);
        return;
    }
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return;
    int version = AssetBundleConfig::Version();
    std::vector<fs::path> doomed;
    for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // A link to a folder counts as a folder, and only the link itself goes.
        if (!it->is_directory(ec)) continue;
        if (ReadsAsVersion(it->path().filename().string(), version)) continue;
        doomed.push_back(it->path());
    }
    if (ec) cd::Log::Errorf("AssetBundleCache: cannot list {}: {}", root, ec.message());
    for (auto& dir : doomed) {
        std::string path = root + "/" + dir.filename().string();
        cd::Log::Info("removing " + path);
        std::error_code rec;
        // remove_all removes a link as a link and never descends through one.
        fs::remove_all(dir, rec);
        // An old folder that will not go must not keep the current version from loading.
        if (rec) cd::Log::Errorf("AssetBundleCache: cannot remove {}: {}", path, rec.message());
    }
}

std::shared_ptr<FlagResult> AssetBundleCache::DownloadToCacheAsync(const std::string& name) {
    auto result = std::make_shared<FlagResult>();
    std::string path;
    try {
        path = GetPath(name);
        CheckNoLinks();
    } catch (const std::exception& e) {
        // Refused before anything is touched.
        cd::Log::Error(e.what());
        result->Succeed(false);
        return result;
    }
    try {
        std::string url = AssetBundleLoader::GetUrl(name);
        fs::create_directories(fs::path(path).parent_path());
        // A bundle counts as cached once its file exists, so only one whose every entry reads
        // whole is let in; checked as the bytes arrive, so a big bundle is not read twice.
        struct Verify : cd::HttpClient::BodyCheck {
            cd::BundleStreamCheck bundle;
            void Feed(const std::byte* data, size_t size) noexcept override { bundle.Feed(data, size); }
            std::string Finish(const fs::path& body) override {
                bundle.Finish(body);
                return {};
            }
        };
        auto request = cd::HttpClient::Shared().Download(url, path, std::make_unique<Verify>());
        operations.Set(name, request);
        request->OnCompleted([this, name, path, result](cd::AsyncOperation& op) {
            bool ok = false;
            try {
                if (op.error().empty()) {
                    operations.Remove(name, &op);
                    ok = true;
                } else {
                    cd::Log::Error("Can't download ab [" + name + "] error: [" + op.error() + "]");
                    RemoveFile(path);
                }
            } catch (const std::exception& e) {
                cd::Log::Error(e.what());
                RemoveFile(path);
                ok = false;
            }
            operations.Remove(name, &op);
            result->Succeed(ok);
        });
    } catch (const std::exception& e) {
        cd::Log::Error(e.what());
        RemoveFile(path);
        operations.Remove(name);
        result->Succeed(false);
    }
    return result;
}

std::shared_ptr<BundleResult> AssetBundleCache::LoadFromFileAsync(const std::string& name) {
    auto result = std::make_shared<BundleResult>();
    try {
        auto open = cd::BundleArchive::OpenAsync(GetPath(name));
        open->OnCompleted([this, name, result](cd::AsyncOperation& op) {
            auto& opened = static_cast<cd::BundleArchive::OpenRequest&>(op);
            if (opened.bundle) {
                result->Succeed(opened.bundle);
                return;
            }
            cd::Log::Error("Can't load ab [" + name + "] from cache!");
            cd::Log::Warning(opened.error());
            try {
                Remove(name);
            } catch (const std::exception& e) {
                cd::Log::Error(e.what());
            }
            result->Succeed(nullptr);
        });
    } catch (const std::exception& e) {
        cd::Log::Error(e.what());
        try {
            Remove(name);
        } catch (const std::exception& removeError) {
            cd::Log::Error(removeError.what());
        }
        result->Fail(e.what());
    }
    return result;
}

std::shared_ptr<BundleResult> AssetBundleCache::LoadAsync(const std::string& name) {
    auto result = std::make_shared<BundleResult>();
    try {
        CheckBundleName(name);  // before the old versions go: a refused name touches nothing
    } catch (const std::exception& e) {
        result->Fail(e.what());
        return result;
    }
    cd::Engine::Current().StartRoutine(nullptr, LoadSteps(name, result));
    return result;
}

cd::Routine AssetBundleCache::LoadSteps(std::string name, std::shared_ptr<BundleResult> result) {
    std::shared_ptr<BundleResult> open;
    try {
        CheckNoLinks();
        RemovePreviousVersions();
        if (!Exist(name)) {
            // Its flag does not matter: a failed download leaves no file, and the open says so.
            auto download = DownloadToCacheAsync(name);
            co_await Done(download);
        }
        open = LoadFromFileAsync(name);
        co_await Done(open);
    } catch (const std::exception& e) {
        result->Fail(e.what());
        co_return;
    }
    if (open->failed())
        result->Fail(open->error());
    else
        result->Succeed(open->result);
}

}  // namespace AssetBundleLoading
