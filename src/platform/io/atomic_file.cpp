#include "platform/io/atomic_file.h"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <system_error>

namespace cd {
namespace {

constexpr std::string_view kTempMark = ".tmp";
constexpr size_t kSuffixLength = 8;
constexpr std::string_view kSuffixChars = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string Failure(std::string_view step, const std::filesystem::path& path, int err) {
    return fmt::format("{} {}: {}", step, path.string(), std::strerror(err));
}

std::filesystem::path FreshTempPath(const std::filesystem::path& file) {
    // Per thread: the preferences writer and the main thread may both write files.
    thread_local std::mt19937_64 rng{std::random_device{}()};
    std::string suffix(kSuffixLength, '0');
    for (char& c : suffix) c = kSuffixChars[rng() % kSuffixChars.size()];
    std::filesystem::path tmp = file;
    tmp += fmt::format("{}-{}", kTempMark, suffix);
    return tmp;
}

}  // namespace

bool AtomicFile::IsTemporaryOf(const std::filesystem::path& file, const std::filesystem::path& candidate) {
    if (candidate.parent_path() != file.parent_path()) return false;
    const std::string base = file.filename().string() + std::string(kTempMark);
    const std::string name = candidate.filename().string();
    if (name == base) return true;
    if (name.size() != base.size() + 1 + kSuffixLength || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '-')
        return false;
    return name.find_first_not_of(kSuffixChars, base.size() + 1) == std::string::npos;
}

void AtomicFile::RemoveLeftovers(const std::filesystem::path& file, FileOps& ops) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::filesystem::path candidate = file.parent_path() / it->path().filename();
        if (!IsTemporaryOf(file, candidate)) continue;
        std::error_code statusError;
        if (std::filesystem::symlink_status(it->path(), statusError).type() == std::filesystem::file_type::regular)
            ops.Unlink(it->path());
    }
}

std::filesystem::path AtomicFile::BrokenName(const std::filesystem::path& file) {
    std::filesystem::path base = file;
    base += ".broken-" + fmt::format("{:%Y%m%dT%H%M%SZ}", fmt::gmtime(std::time(nullptr)));
    std::filesystem::path target = base;
    // Taken by anything, a dangling link too; a name that cannot be looked at is not taken.
    auto taken = [](const std::filesystem::path& p) {
        std::error_code ec;
        auto type = std::filesystem::symlink_status(p, ec).type();
        return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
    };
    for (int n = 2; taken(target); ++n) {
        target = base;
        target += fmt::format("-{}", n);
    }
    return target;
}

bool AtomicFile::Write(const std::filesystem::path& file, std::string_view data, FileOps& ops, std::string* error) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");

    // A name that is taken (by a leftover, or by anything at all) is simply passed over.
    std::filesystem::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = FreshTempPath(file);
        do {
            fd = ops.Open(tmp, O_WRONLY | O_CREAT | O_EXCL, 0644);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        if (error) *error = Failure("create", tmp, errno);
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
