#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/async_operation.h"

namespace AssetBundleLoading {

// The running downloads by bundle name, in the order they were first added; each offers its
// progress, 0 to 1. Setting a name that is there replaces its download in place.
class RunningDownloads {
public:
    using Entry = std::pair<std::string, std::shared_ptr<cd::AsyncOperation>>;

    void Set(const std::string& name, std::shared_ptr<cd::AsyncOperation> download);
    void Remove(const std::string& name);
    // Removes the name only while it still holds this download, not one that replaced it.
    void Remove(const std::string& name, const cd::AsyncOperation* download);
    bool Contains(const std::string& name) const;
    std::shared_ptr<cd::AsyncOperation> Find(const std::string& name) const;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace AssetBundleLoading
