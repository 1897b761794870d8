#include "platform/io/atomic_file.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace cd {
namespace {

std::string Failure(std::string_view step, const std::filesystem::path& path, int err) {
    return fmt::format("{} {}: {}", step, path.string(), std::strerror(err));
}

}  // namespace

std::filesystem::path AtomicFile::TempPathFor(const std::filesystem::path& file) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    return tmp;
}

bool AtomicFile::Write(const std::filesystem::path& file, std::string_view data, FileOps& ops, std::string* error) {
    const std::filesystem::path tmp = TempPathFor(file);
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string reason;

    // A leftover temporary file from a killed run is simply truncated.
    int fd;
    do {
        fd = ops.Open(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error) *error = Failure("create", tmp, errno);
        ops.Unlink(tmp);  // a leftover from a killed run, if that is what is in the way
        return false;
    }

    auto abandon = [&](std::string why, bool close) {
        if (close) ops.Close(fd);
        ops.Unlink(tmp);
        if (error) *error = std::move(why);
        return false;
    };

    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ops.Write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(Failure("write", tmp, errno), true);
        }
        // A write that makes no progress would loop for ever; the disk is as good as full.
        if (n == 0) return abandon(Failure("write", tmp, ENOSPC), true);
        done += static_cast<size_t>(n);
    }

    int rc;
    do {
        rc = ops.Fsync(fd);
    } while (rc < 0 && errno == EINTR);
    // After a failed fsync the page cache may have dropped the data: never retry it, start over next time.
    if (rc < 0) return abandon(Failure("fsync", tmp, errno), true);

    // The descriptor is gone whatever close returns, so no second close.
    if (ops.Close(fd) < 0) return abandon(Failure("close", tmp, errno), false);

    if (ops.Rename(tmp, file) < 0) return abandon(Failure("rename", tmp, errno), false);

    if (ops.SyncDirectory(dir) < 0) {
        // The new file is in place but the rename may not survive a power loss yet.
        if (error) *error = Failure("sync folder", dir, errno);
        return false;
    }
    return true;
}

}  // namespace cd
