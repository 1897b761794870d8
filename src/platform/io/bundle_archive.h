#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/async_operation.h"

struct zip;

namespace cd {

// A bundle that will not open, or an entry that cannot be read back as it was packed.
class BundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A content bundle: a zip archive whose entries are assets by path ("signs/stop.json").
// Opening checks the archive's consistency, so a truncated or damaged file does not open; an
// entry whose data fails its checksum is an error when read, never a silently wrong asset.
// Verify reads every entry once, for a file that is to be trusted from then on.
// Main thread only, like everything that reads assets.
class BundleArchive {
public:
    // Throws BundleError naming the file and what is wrong with it.
    static std::shared_ptr<BundleArchive> Open(const std::filesystem::path& path);

    class OpenRequest : public AsyncOperation {
    public:
        // Null when the file is missing or not a sound bundle; error() then says why.
        std::shared_ptr<BundleArchive> bundle;
    };
    // Opens in the next frame's completion phase.
    static std::shared_ptr<OpenRequest> OpenAsync(std::filesystem::path path);

    // Opens the file and reads the data of every entry through its checksum, holding no more than
    // a small buffer. Throws BundleError naming the file and the first entry that is damaged.
    static void Verify(const std::filesystem::path& path);

    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Asset paths in archive order; folders are not entries.
    const std::vector<std::string>& Entries() const { return entries_; }
    bool Has(std::string_view entry) const;
    // Throw BundleError when there is no such entry or its data is damaged.
    std::vector<std::byte> ReadBytes(std::string_view entry) const;
    std::string ReadText(std::string_view entry) const;

private:
    BundleArchive(std::filesystem::path path, zip* archive);
    // Reads an entry to its end, into `out` (resized to the entry) or, without it, through a small
    // buffer that is dropped. "" when the data is whole, else why it is not.
    std::string ReadEntry(uint64_t index, std::vector<std::byte>* out) const;
    BundleError Damaged(std::string_view entry, const std::string& why) const;

    std::filesystem::path path_;
    zip* archive_;
    std::vector<std::string> entries_;
    std::vector<uint64_t> indices_;  // each entry's index in the archive
};

}  // namespace cd
