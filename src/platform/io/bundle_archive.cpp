/*
 * Reads assets out of a zip archive through libzip. Open checks the file and builds an object that
 * lists the entries once; lookups then search that list and ReadEntry does the reading by archive
 * index. ReadBytes, ReadText and Verify share ReadEntry, which reports trouble as text, and the
 * callers turn that text into a BundleError naming entry and bundle.
 */
#include "platform/io/bundle_archive.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>

#include "platform/core/engine.h"

namespace cd {
namespace {

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string before the cleanup below, because the text may belong to the error
    // object.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

std::shared_ptr<BundleArchive> BundleArchive::Open(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw BundleError(fmt::format("bundle '{}' {}", path.string(),
                                      std::filesystem::exists(path, ec) ? "is not a file" : "does not exist"));
    int code = 0;
    // Consistency checks compare every local header with the central directory, so a file cut
    // short or overwritten in the middle does not open.
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) throw BundleError(fmt::format("bundle '{}' does not open: {}", path.string(), ZipErrorText(code)));
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<BundleArchive>(new BundleArchive(path, archive));
}

std::shared_ptr<BundleArchive::OpenRequest> BundleArchive::OpenAsync(std::filesystem::path path) {
    auto request = std::make_shared<OpenRequest>();
    // The lambda holds the request too, so it stays alive even if the caller drops its pointer.
    Engine::Current().Post([request, path = std::move(path)] {
        try {
            // Set before Complete, so whoever sees the request completed finds the bundle in
            // place. When Open throws, it stays null.
            request->bundle = Open(path);
            request->Complete();
        } catch (const std::exception& e) {
            request->Complete(e.what());
        }
    });
    return request;
}

BundleArchive::BundleArchive(std::filesystem::path path, zip* archive) : path_(std::move(path)), archive_(archive) {
    zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name || !*name) continue;
        std::string entry = name;
        if (entry.back() == '/') continue;  // a folder
        entries_.push_back(std::move(entry));
        // Skipped folders shift the positions: with "signs/" at 0 and "signs/stop.json" at 1,
        // entries_[0] goes with index 1. The two vectors must grow together.
        indices_.push_back(static_cast<uint64_t>(i));
    }
}

// Closes the archive without writing anything back.
BundleArchive::~BundleArchive() { zip_discard(archive_); }

bool BundleArchive::Has(std::string_view entry) const {
    return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
}

BundleError BundleArchive::Damaged(std::string_view entry, const std::string& why) const {
    return BundleError(fmt::format("entry '{}' of bundle '{}' is damaged: {}", entry, path_.string(), why));
}

std::string BundleArchive::ReadEntry(uint64_t index, std::vector<std::byte>* out) const {
    zip_stat_t st;
    if (zip_stat_index(archive_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return zip_strerror(archive_);
    zip_file_t* file = zip_fopen_index(archive_, index, 0);
    if (!file) return zip_strerror(archive_);

    constexpr size_t kScratchBytes = 64 * 1024;
    // With `out` the data goes straight there, and scratch only serves the one-byte read past the
    // end.
    std::vector<std::byte> scratch(out ? 1 : kScratchBytes);
    const uint64_t size = st.size;
    if (out) out->resize(static_cast<size_t>(size));
    uint64_t got = 0;
    std::string error;
    while (error.empty()) {
        // The checksum is checked by the read that reaches the end, so read until it says so.
        bool tail = got == size;
        std::byte* into = scratch.data();
        zip_uint64_t want = 1;
        if (!tail) {
            // Without `out`, an entry of 100000 bytes takes at least two reads, of at most 65536
            // bytes each, and then the one-byte read at the tail, which must return 0.
            want = out ? size - got : std::min<uint64_t>(size - got, kScratchBytes);
            if (out) into = out->data() + got;
        }
        zip_int64_t n = zip_fread(file, into, want);
        if (n < 0)
            error = zip_file_strerror(file);
        else if (n == 0)
            break;
        else if (tail)
            error = "more data than its recorded size";
        else
            got += static_cast<uint64_t>(n);
    }
    // Closed on the error path as well; an earlier error is kept in preference to the one from
    // closing.
    int closeCode = zip_fclose(file);
    if (error.empty() && closeCode != 0) error = ZipErrorText(closeCode);
    // Catches a stream that ended early, where the loop left with n == 0 before reaching the
    // recorded size.
    if (error.empty() && got != size) error = "less data than its recorded size";
    return error;
}

std::vector<std::byte> BundleArchive::ReadBytes(std::string_view entry) const {
    auto at = std::find(entries_.begin(), entries_.end(), entry);
    if (at == entries_.end()) throw BundleError(fmt::format("bundle '{}' has no entry '{}'", path_.string(), entry));
    std::vector<std::byte> out;
    std::string error = ReadEntry(indices_[static_cast<size_t>(at - entries_.begin())], &out);
    if (!error.empty()) throw Damaged(entry, error);
    return out;
}

void BundleArchive::Verify(const std::filesystem::path& path) {
    auto bundle = Open(path);
    for (size_t i = 0; i < bundle->entries_.size(); ++i) {
        // A null `out` makes ReadEntry drop the data as it goes, so memory use does not grow with
        // the entry.
        std::string error = bundle->ReadEntry(bundle->indices_[i], nullptr);
        if (!error.empty()) throw bundle->Damaged(bundle->entries_[i], error);
    }
}

std::string BundleArchive::ReadText(std::string_view entry) const {
    auto bytes = ReadBytes(entry);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace cd
