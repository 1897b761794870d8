#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "asset_bundles/asset_bundle_cache.h"
#include "asset_bundles/async_result.h"
#include "asset_bundles/running_downloads.h"
#include "platform/io/bundle_archive.h"

namespace AssetBundleLoading {

// The front of content delivery: builds bundle addresses, keeps every bundle it opened for the
// rest of the run, and reports running downloads for the loading window and the download
// indicator. Bundles live on the server at base URL + version + "/" + platform + "/" + name.
// Everything is fixed at the first use in a run; main thread only.
class AssetBundleLoader {
public:
    // Server (true, the default) or the local streaming content folder (false).
    static bool LoadFromRemote();
    static void SetLoadFromRemote(bool remote);
    // The server base URL + version + "/" + platform name.
    static const std::string& RemoteUrl();
    // "file://" + the streaming content folder; empty on Android.
    static std::string LocalUrl();
    // "iOS" on iOS, "Android" everywhere else.
    static std::string PlatformName();

    // Every bundle LoadAsync opened, by name.
    static std::map<std::string, std::shared_ptr<cd::BundleArchive>>& LoadedAssetBundles();
    static AssetBundleCache& cache();
    static const RunningDownloads& operations();

    // Logs "url=" + the address and returns it.
    static std::string GetUrl(const std::string& assetBundle);
    // The open bundle, from LoadedAssetBundles or through the cache; null when it could not be had.
    static std::shared_ptr<BundleResult> LoadAsync(const std::string& item);
    // Downloads into the cache now, also over a cached copy.
    static std::shared_ptr<FlagResult> PreloadAsync(const std::string& item);
    // False while the name downloads; else open, or cached.
    static bool LoadedOrCached(const std::string& assetBundle);
    // Deletes the cached file; an open bundle stays open.
    static void Remove(const std::string& item);

    // The least progress among the running downloads; 0 when none runs.
    static std::optional<float> MinProgress();
    // The first running download (in the order they started) at that least progress; "" when none.
    static std::string CurrentLoadingAssetBundle();

    // The content server base URL for this run, over AssetBundleConfig.serverUrl (a command line
    // option uses it). Only before the loader's first use in the run: throws std::logic_error after.
    static void UseServer(std::string baseUrl);
};

}  // namespace AssetBundleLoading
