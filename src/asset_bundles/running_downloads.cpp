/*
 * A small list searched linearly by name; Set keeps names unique, which lets the lookups stop at
 * the first match.
 */
#include "asset_bundles/running_downloads.h"

#include <algorithm>

namespace AssetBundleLoading {

void RunningDownloads::Set(const std::string& name, std::shared_ptr<cd::AsyncOperation> download) {
    for (auto& e : entries_) {
        if (e.first == name) {
            // The entry keeps its place, so a restarted download does not move behind later ones.
            e.second = std::move(download);
            return;
        }
    }
    entries_.emplace_back(name, std::move(download));
}

void RunningDownloads::Remove(const std::string& name) {
    std::erase_if(entries_, [&](const Entry& e) { return e.first == name; });
}

void RunningDownloads::Remove(const std::string& name, const cd::AsyncOperation* download) {
    // Comparing the pointer lets a replaced download finish late without dropping its successor's
    // entry.
    std::erase_if(entries_, [&](const Entry& e) { return e.first == name && e.second.get() == download; });
}

bool RunningDownloads::Contains(const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
}

// Null means either no entry or an entry holding null; Contains tells them apart.
std::shared_ptr<cd::AsyncOperation> RunningDownloads::Find(const std::string& name) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
    return it == entries_.end() ? nullptr : it->second;
}

}  // namespace AssetBundleLoading
