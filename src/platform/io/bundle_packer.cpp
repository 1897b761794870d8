/*
 * Packs the plain files of a folder into a zip bundle and returns their names. Pack first checks
 * the folder and collects all files, refusing links and special files, so a bad folder fails
 * before the output is touched. It then sorts them, adds each with a fixed date and mode, and lets
 * closing the archive do the writing. Problems it detects and libzip errors are thrown as
 * BundleError.
 */
#include "platform/io/bundle_packer.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>

#include "platform/io/bundle_archive.h"

namespace cd {
namespace {

namespace fs = std::filesystem;

// 1980-01-01 00:00, the first date a zip entry can hold.
constexpr zip_uint16_t kDosTime = 0;
// Years since 1980 sit from bit 9, the month from bit 5 and the day in the low bits, giving 33
// here. A fixed date keeps the files' own times out of the bundle.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// The Unix mode belongs in the upper 16 bits of the attributes.
constexpr zip_uint32_t kFileAttributes = 0100644u << 16;  // a plain rw-r--r-- file

// Compares whole path components, so "/a/bc" is not inside "/a/b" as a text prefix would suggest.
// A path equal to the folder counts as inside.
bool Inside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> BundlePacker::Pack(const fs::path& folder, const fs::path& out, BundlePackOptions options) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw BundleError(fmt::format("'{}' is not a folder", folder.string()));
    fs::path root = fs::canonical(folder);
    // Both sides are resolved first, so links or ".." cannot hide the overlap. The weak form is
    // needed because `out` may not exist yet.
    if (Inside(fs::weakly_canonical(fs::absolute(out)), root))
        throw BundleError(fmt::format("the bundle '{}' would be inside the folder it packs", out.string()));

    std::vector<std::pair<std::string, fs::path>> files;
    try {
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            const fs::directory_entry& e = *it;
            // A link could pull in anything on the machine; the bundle holds only what the folder holds.
            if (e.is_symlink())
                throw BundleError(
                    fmt::format("'{}' is a symbolic link; bundles hold only plain files", e.path().string()));
            if (e.is_directory()) continue;
            if (!e.is_regular_file()) throw BundleError(fmt::format("'{}' is not a plain file", e.path().string()));
            // Relative to the root and with forward slashes, which is how entries are looked up in
            // the bundle.
            files.emplace_back(fs::relative(e.path(), root).generic_string(), e.path());
        }
    } catch (const fs::filesystem_error& e) {
        throw BundleError(fmt::format("cannot read the folder '{}': {}", folder.string(), e.what()));
    }
    if (files.empty()) throw BundleError(fmt::format("there is nothing to pack in '{}'", folder.string()));
    // Directory iteration has no specified order; sorting by name gives the same entry order for
    // the same files.
    std::sort(files.begin(), files.end());

    if (out.has_parent_path()) fs::create_directories(out.parent_path());
    int code = 0;
    // libzip writes into a temporary file beside `out` and renames it on close.
    zip* archive = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw BundleError(fmt::format("cannot create the bundle '{}': {}", out.string(), text));
    }
    auto fail = [&](const std::string& what) {
        // The message is built before the discard, which frees the archive that zip_strerror reads
        // from.
        std::string text = fmt::format("cannot pack '{}': {}: {}", out.string(), what, zip_strerror(archive));
        zip_discard(archive);
        return BundleError(text);
    };
    std::vector<std::string> names;
    for (auto& [name, path] : files) {
        zip_source_t* source = zip_source_file(archive, path.c_str(), 0, -1);
        if (!source) throw fail(path.string());
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            // The archive takes over the source only when the add succeeds; after a failure it is
            // still ours to free.
            zip_source_free(source);
            throw fail(name);
        }
        auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, i, options.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, kFileAttributes) != 0)
            throw fail(name);
        names.push_back(name);
    }
    // The files are read here.
    if (zip_close(archive) != 0) throw fail("writing");
    // In sorted order, the same order in which the entries were added.
    return names;
}

}  // namespace cd
