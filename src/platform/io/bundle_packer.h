#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cd {

struct BundlePackOptions {
    // Off stores entries as they are: for data that does not shrink (already compressed, random).
    bool compress = true;
};

// Makes a content bundle (see BundleArchive) from a folder.
class BundlePacker {
public:
    // Packs every file under `folder` as an entry named by its path relative to it ('/' between
    // folders), in byte order of those names, with fixed times and permissions, so the same
    // folder always gives the same bytes. The bundle appears at `out` only when it is complete.
    // Returns the entry names. Throws BundleError for symbolic links and other non-files in the
    // folder, an empty folder, a bundle inside the folder it packs, and any read or write failure.
    static std::vector<std::string> Pack(const std::filesystem::path& folder, const std::filesystem::path& out,
                                         BundlePackOptions options = {});
};

}  // namespace cd
