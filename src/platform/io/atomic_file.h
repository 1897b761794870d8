#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/io/file_ops.h"

namespace cd {

// Replaces a file's whole content so that a crash or a power loss at any moment leaves either the
// old file or the new one, complete, and never no file at all: write a temporary file next to it,
// sync it, rename it over the old one, sync the folder.
class AtomicFile {
public:
    // On failure returns false with a readable reason in `error`; the old file is untouched unless
    // the failure is the last step (the folder sync), when the new content is already in place.
    // Each call writes to a fresh temporary name of its own ("<file>.tmp-" and 8 letters or
    // digits), created exclusively, so whatever else sits next to the file never gets in the
    // way; the temporary file never outlives the call.
    static bool Write(const std::filesystem::path& file, std::string_view data, FileOps& ops, std::string* error);

    // True when `candidate` has the name of one of Write's temporary files for `file` (also the
    // single "<file>.tmp" that older versions used).
    static bool IsTemporaryOf(const std::filesystem::path& file, const std::filesystem::path& candidate);

    // Deletes the temporary files a killed write left next to `file`: regular files of that
    // pattern only, so a folder or a link of the same name stays.
    static void RemoveLeftovers(const std::filesystem::path& file, FileOps& ops);

    // "<file>.broken-<UTC time>" (then "-2", "-3", ...), a name free to set a damaged `file` aside
    // under, never over an older one: every damaged file is worth a look.
    static std::filesystem::path BrokenName(const std::filesystem::path& file);
};

}  // namespace cd
