/*
 * Takes a flock on a descriptor of the folder and hands that descriptor to the object, so holding
 * the object is holding the lock.
 */
#include "platform/io/folder_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cd {

// Closing the descriptor releases the lock; no separate unlock is needed.
FolderLock::~FolderLock() { ::close(fd_); }

std::unique_ptr<FolderLock> FolderLock::TryLock(const std::filesystem::path& dir, std::string& error) {
    // The folder itself is locked: no lock file to leave behind, and a read-only folder locks too.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = fmt::format("cannot open the folder {}: {}", dir.string(), std::strerror(errno));
        return nullptr;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        // Kept before the close, which may overwrite it; EWOULDBLOCK is how a lock held elsewhere
        // shows under LOCK_NB.
        int err = errno;
        ::close(fd);
        error = err == EWOULDBLOCK ? fmt::format("the folder {} is in use by another process", dir.string())
                                   : fmt::format("cannot lock the folder {}: {}", dir.string(), std::strerror(err));
        return nullptr;
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

}  // namespace cd
