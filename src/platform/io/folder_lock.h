#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace cd {

// An exclusive advisory lock on a folder, held while the object lives (and dropped by the system
// if the process dies). Two game processes on one data folder would overwrite each other's saves.
class FolderLock {
public:
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Null with a readable reason in `error` when another process holds the folder, or when it
    // cannot be opened. Never waits.
    static std::unique_ptr<FolderLock> TryLock(const std::filesystem::path& dir, std::string& error);

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace cd
