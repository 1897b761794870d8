#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "platform/io/file_ops.h"

namespace cd::test {

enum class Op { Open, Write, Fsync, Close, Rename, SyncDirectory, Count };

// Real file operations that fail when told to: the Nth call of one kind, once or from then on.
// Unlink never fails, so a test can insist that nothing is left behind.
class FaultyFileOps : public FileOps {
public:
    struct Fault {
        Op op;
        int at;  // 1-based call number of that kind
        bool forever = false;
        int error = EIO;
    };

    std::optional<Fault> fault;
    // The most a single write lets through: larger writes come back short.
    size_t maxWrite = static_cast<size_t>(-1);

    int Calls(Op op) const { return calls_[static_cast<size_t>(op)]; }
    void ResetCalls() { calls_ = {}; }

    int Open(const std::filesystem::path& path, int flags, mode_t mode) override {
        return Fails(Op::Open) ? -1 : FileOps::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        return Fails(Op::Write) ? -1 : FileOps::Write(fd, data, std::min(size, maxWrite));
    }
    int Fsync(int fd) override { return Fails(Op::Fsync) ? -1 : FileOps::Fsync(fd); }
    int Close(int fd) override {
        // A failing close still releases the descriptor, as on Linux.
        if (Fails(Op::Close)) {
            FileOps::Close(fd);
            errno = fault->error;
            return -1;
        }
        return FileOps::Close(fd);
    }
    int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return Fails(Op::Rename) ? -1 : FileOps::Rename(from, to);
    }
    int SyncDirectory(const std::filesystem::path& dir) override {
        return Fails(Op::SyncDirectory) ? -1 : FileOps::SyncDirectory(dir);
    }

private:
    bool Fails(Op op) {
        int n = ++calls_[static_cast<size_t>(op)];
        if (!fault || fault->op != op || n < fault->at || (n > fault->at && !fault->forever)) return false;
        errno = fault->error;
        return true;
    }

    std::array<int, static_cast<size_t>(Op::Count)> calls_{};
};

}  // namespace cd::test
