/*
 * Turns bundle names into addresses and open bundles, working on one state object that State()
 * builds at first use. That first call settles the server address, so UseServer has to come before
 * it. LoadAsync answers from the map of open bundles when it can and otherwise asks the cache and
 * records what it gets, while PreloadAsync goes straight to the cache and leaves the map alone.
 * The progress queries read the cache's list of running downloads.
 */
#include "asset_bundles/asset_bundle_loader.h"

#include <algorithm>
#include <stdexcept>

#include "asset_bundles/asset_bundle_config.h"
#include "asset_bundles/bundle_name.h"
#include "platform/core/app_static.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/device/device.h"
#include "platform/io/percent_encoding.h"

namespace AssetBundleLoading {
namespace {

// There is no authoring editor in this build; a run is always a player's.
constexpr bool kRunsInEditor = false;

struct LoaderState {
    bool loadFromRemote = true;
    std::string remoteUrl;
    std::map<std::string, std::shared_ptr<cd::BundleArchive>> loaded;
    AssetBundleCache cache;
};

cd::AppStatic<std::shared_ptr<LoaderState>> g_state;
cd::AppStatic<std::string> g_serverOverride;

// The path is made absolute and normalised first, because a file URL has no working directory to
// resolve a relative path against.
std::string FileUrl(const std::filesystem::path& folder) {
    return "file://" + cd::PercentEncode(std::filesystem::absolute(folder).lexically_normal().string(), "/");
}

// The server's base URL, always ending in "/".
std::string ServerBase() {
    std::string base = *g_serverOverride;
    if (base.empty()) {
        auto config = AssetBundleConfig::Config();
        if (config) base = config->serverUrl;
    }
    if (base.empty()) base = FileUrl(cd::Resources::Root() / "bundles");
    if (base.back() != '/') base += '/';
    return base;
}

LoaderState& State() {
    if (!*g_state) {
        auto s = std::make_shared<LoaderState>();
        auto config = AssetBundleConfig::Config();
        s->loadFromRemote = kRunsInEditor ? (config && config->loadOnEditor) : true;
        // Built once and then kept, so a later change of config or override would not reach it.
        // Without a config asset the version part is 0.
        s->remoteUrl =
            ServerBase() + std::to_string(AssetBundleConfig::Version()) + "/" + AssetBundleLoader::PlatformName();
        g_state = std::move(s);
    }
    return **g_state;
}

}  // namespace

bool AssetBundleLoader::LoadFromRemote() { return State().loadFromRemote; }
void AssetBundleLoader::SetLoadFromRemote(bool remote) { State().loadFromRemote = remote; }
const std::string& AssetBundleLoader::RemoteUrl() { return State().remoteUrl; }

std::string AssetBundleLoader::LocalUrl() {
    if (cd::Device::Platform() == cd::RuntimePlatform::Android) return "";
    return FileUrl(cd::Device::StreamingAssetsPath());
}

std::string AssetBundleLoader::PlatformName() {
    return cd::Device::Platform() == cd::RuntimePlatform::IOS ? "iOS" : "Android";
}

std::map<std::string, std::shared_ptr<cd::BundleArchive>>& AssetBundleLoader::LoadedAssetBundles() {
    return State().loaded;
}

AssetBundleCache& AssetBundleLoader::cache() { return State().cache; }
const RunningDownloads& AssetBundleLoader::operations() { return State().cache.operations; }

std::string AssetBundleLoader::GetUrl(const std::string& assetBundle) {
    CheckBundleName(assetBundle);
    std::string base = LoadFromRemote() ? RemoteUrl() : LocalUrl();
    if (base.empty()) base = LocalUrl();
    // A plain name stays as it is; anything a URL would read as syntax is escaped.
    std::string name = cd::PercentEncode(assetBundle);
    // Joins with exactly one slash: a base ending in "3/Android" and the name "cars" give
    // "3/Android/cars". With no base, as for local content on Android, the bare name is returned.
    std::string url = base.empty() ? name : base.back() == '/' ? base + name : base + "/" + name;
    cd::Log::Info("url=" + url);
    return url;
}

std::shared_ptr<BundleResult> AssetBundleLoader::LoadAsync(const std::string& item) {
    auto result = std::make_shared<BundleResult>();
    auto& loaded = LoadedAssetBundles();
    if (auto it = loaded.find(item); it != loaded.end()) {
        result->Succeed(it->second);
        return result;
    }
    std::shared_ptr<BundleResult> inner = cache().LoadAsync(item);
    inner->OnCompleted([item, result](cd::AsyncOperation& op) {
        auto& done = static_cast<BundleResult&>(op);
        if (done.failed()) {
            result->Fail(done.error());
            return;
        }
        // Stored before Succeed, so whoever waits on the result already finds the bundle in the
        // map. A null bundle is not stored, and the next call asks the cache again.
        if (done.result) LoadedAssetBundles()[item] = done.result;
        result->Succeed(done.result);
    });
    return result;
}

std::shared_ptr<FlagResult> AssetBundleLoader::PreloadAsync(const std::string& item) {
    return cache().DownloadToCacheAsync(item);
}

bool AssetBundleLoader::LoadedOrCached(const std::string& assetBundle) {
    // Checked first because PreloadAsync can refresh a bundle that is already open or cached; such
    // a name reports false until its download has left the list.
    if (operations().Contains(assetBundle)) return false;
    if (LoadedAssetBundles().count(assetBundle)) return true;
    return cache().Exist(assetBundle);
}

void AssetBundleLoader::Remove(const std::string& item) { cache().Remove(item); }

std::optional<float> AssetBundleLoader::MinProgress() {
    float least = 0.0f;
    bool any = false;
    for (auto& [name, download] : operations()) {
        float p = download ? download->progress() : 0.0f;
        // The flag marks the first entry, as 0 is itself a valid progress: 0.6, 0.3, 0.8 gives
        // 0.3.
        if (!any || p < least) least = p;
        any = true;
    }
    return least;
}

std::string AssetBundleLoader::CurrentLoadingAssetBundle() {
    // The exact float comparison below works because both passes compute progress the same way,
    // with a null download counting as 0. On a tie the earliest entry wins.
    float least = MinProgress().value_or(0.0f);
    for (auto& [name, download] : operations())
        if ((download ? download->progress() : 0.0f) == least) return name;
    return "";
}

void AssetBundleLoader::UseServer(std::string baseUrl) {
    // State() has built the remote URL by then, so a new base would be ignored without notice.
    if (*g_state) throw std::logic_error("the content server is fixed at the loader's first use in a run");
    g_serverOverride = std::move(baseUrl);
}

}  // namespace AssetBundleLoading
