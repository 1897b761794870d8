#pragma once

#include <sys/types.h>

#include <filesystem>

namespace cd {

// The file operations a careful save needs, one virtual call each, so tests can make any one of
// them fail (or come back short) and check what is left on disk. The base class is the real thing.
// POSIX-shaped: a failing call returns -1 and sets errno.
class FileOps {
public:
    virtual ~FileOps() = default;

    // Returns a file descriptor.
    virtual int Open(const std::filesystem::path& path, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    virtual int Unlink(const std::filesystem::path& path);
    // Flushes a folder's entries (a rename inside it) to disk.
    virtual int SyncDirectory(const std::filesystem::path& dir);

    // The shared instance that talks to the operating system.
    static FileOps& System();
};

}  // namespace cd
