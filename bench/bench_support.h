#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/io/file_ops.h"

namespace cd::bench {

// A fresh folder for a benchmark's files, under $CITYDRIVE_BENCH_DIR or the current folder (so the
// disk syncs measured are those of the disk the run is on), removed afterwards.
class BenchDir {
public:
    explicit BenchDir(const std::string& prefix) {
        const char* base = std::getenv("CITYDRIVE_BENCH_DIR");
        namespace fs = std::filesystem;
        std::string templ = ((base ? fs::path(base) : fs::current_path()) / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Everything but the disk syncs, to show what they cost.
class NoSyncFileOps : public cd::FileOps {
public:
    int Fsync(int) override { return 0; }
    int SyncDirectory(const std::filesystem::path&) override { return 0; }
};

}  // namespace cd::bench
