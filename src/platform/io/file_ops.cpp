/*
 * Passes each call straight to POSIX and leaves errno as the system set it; only the folder sync
 * does more, with a descriptor of its own.
 */
#include "platform/io/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace cd {

int FileOps::Open(const std::filesystem::path& path, int flags, mode_t mode) {
    // Added whatever flags the caller passes, so a child process does not keep the descriptor
    // across exec.
    return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}

ssize_t FileOps::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int FileOps::Fsync(int fd) { return ::fsync(fd); }

int FileOps::Close(int fd) { return ::close(fd); }

int FileOps::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str());
}

int FileOps::Unlink(const std::filesystem::path& path) { return ::unlink(path.c_str()); }

int FileOps::SyncDirectory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc < 0 && errno == EINTR);
    // The close may change errno, and the caller needs the one from the sync.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return rc;
}

FileOps& FileOps::System() {
    static FileOps ops;
    return ops;
}

}  // namespace cd
