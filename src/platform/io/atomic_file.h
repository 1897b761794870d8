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
    // The temporary file never outlives the call.
    static bool Write(const std::filesystem::path& file, std::string_view data, FileOps& ops, std::string* error);

    // Where Write puts the new content before the rename.
    static std::filesystem::path TempPathFor(const std::filesystem::path& file);
};

}  // namespace cd
