#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace cd {

// A file that a user hands the game could not be read; the message names the file.
class UserFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one reader of files a user hands the game on the command line (a progress document, a play
// script, advertising settings): a regular file only, so a named pipe, a device or a directory is
// refused at once rather than waited on or read without end, and no more than `maxBytes`. Every
// message names the file: "cannot open 'FILE': ..." or "cannot read 'FILE': ...".
class UserFile {
public:
    static std::string Read(const std::filesystem::path& file, size_t maxBytes);

    // "1 MiB", "64 MiB": a cap as the messages and the README give it.
    static std::string SizeText(size_t bytes);
};

}  // namespace cd
