#pragma once

#include <memory>
#include <string>

#include "asset_bundles/async_result.h"
#include "asset_bundles/running_downloads.h"
#include "platform/core/routine.h"

namespace AssetBundleLoading {

// Downloaded bundles on the device, one file per bundle in a folder per content version:
// persistent data folder + "/AssetBundles/" + version + "/" + name. A bundle is always opened
// from its cached file, downloaded first when missing; the folders of other versions are deleted
// whenever a bundle is opened. Every name must be a plain file name (CheckBundleName): a name
// that is not is refused with std::invalid_argument before anything is touched. A cache root or
// version folder that is a symbolic link is never followed: loads and downloads are refused with
// an error naming it, and nothing counts as cached behind it. A download counts as cached only
// once every entry of it has been read whole.
// The one instance belongs to AssetBundleLoader; it must outlive the operations it started.
class AssetBundleCache {
public:
    // The running downloads by name; each is the HTTP request, with its progress.
    RunningDownloads operations;

    // Persistent data folder + "/AssetBundles"; fixed at first use in a run.
    static const std::string& cachePath();
    static std::string GetPath(const std::string& name);
    bool Exist(const std::string& name) const;
    // Deletes the cached file; nothing when there is none. Throws when the cache's folders are links.
    void Remove(const std::string& name);
    // Deletes every folder in the cache root but the current version's. Symbolic links are
    // removed themselves, never followed; a cache root that is one is left alone (and logged).
    static void RemovePreviousVersions();

    // Downloads the bundle into its file, replacing what is there. True when it arrived whole.
    std::shared_ptr<FlagResult> DownloadToCacheAsync(const std::string& name);
    // Makes sure the file is cached, then opens it: the bundle, or null when it could not be had.
    std::shared_ptr<BundleResult> LoadAsync(const std::string& name);

private:
    std::shared_ptr<BundleResult> LoadFromFileAsync(const std::string& name);
    cd::Routine LoadSteps(std::string name, std::shared_ptr<BundleResult> result);
};

}  // namespace AssetBundleLoading
