#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/file_ops.h"

namespace cd {

// Writes files atomically (AtomicFile) on a thread of its own, so a frame never waits for the
// disk. Each file gets the latest content handed over for it: a hand-over replaces one for the
// same file that is still waiting. Writes run one at a time, in the order handed over; the
// file's folder is created when missing. Used from one thread (the owner's); only the
// hand-overs and the results cross over to the writer thread, which starts with the first one.
class BackgroundWriter {
public:
    // Makes a file's bytes; runs on the writer thread, so it must own what it reads.
    using Make = std::function<std::string()>;

    struct Failure {
        std::filesystem::path file;
        std::string error;
    };

    // `ops` (not owned) must outlive the writer.
    explicit BackgroundWriter(FileOps& ops);
    // Writes everything handed over, then stops the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void Hand(std::filesystem::path file, Make make);
    // Waits until everything handed over is written. False when the latest write failed.
    bool Wait();
    // Whether the latest finished write failed, and why.
    bool LatestFailed() const;
    std::string LatestError() const;
    // The failed writes since the last call, oldest first, for the owner to report in its words
    // from its own thread.
    std::vector<Failure> TakeFailures();

private:
    struct Job {
        std::filesystem::path file;
        Make make;
    };

    void Loop();

    FileOps& ops_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> pending_;
    bool writing_ = false;
    bool stop_ = false;
    bool latestFailed_ = false;
    std::string latestError_;
    std::vector<Failure> failures_;
    std::thread thread_;
};

}  // namespace cd
