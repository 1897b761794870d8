#include "platform/io/background_writer.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <exception>
#include <system_error>

#include "platform/io/atomic_file.h"

namespace cd {

BackgroundWriter::BackgroundWriter(FileOps& ops) : ops_(ops) {}

BackgroundWriter::~BackgroundWriter() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the change cannot fall between Loop's check of its condition and
        // its going to sleep, where the wake-up would be lost.
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundWriter::Hand(std::filesystem::path file, Make make) {
    {
        std::lock_guard lock(mutex_);
        auto waiting = std::find_if(pending_.begin(), pending_.end(), [&](const Job& j) { return j.file == file; });
        // The replaced job keeps its place in the queue. One that Loop has already taken is not
        // found here, so newer content for that file becomes a second write.
        if (waiting != pending_.end())
            waiting->make = std::move(make);
        else
            pending_.push_back({std::move(file), std::move(make)});
        if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    }
    wake_.notify_one();
}

bool BackgroundWriter::Wait() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the job being written has already left it.
    done_.wait(lock, [&] { return pending_.empty() && !writing_; });
    return !latestFailed_;
}

bool BackgroundWriter::LatestFailed() const {
    std::lock_guard lock(mutex_);
    return latestFailed_;
}

std::string BackgroundWriter::LatestError() const {
    std::lock_guard lock(mutex_);
    return latestError_;
}

std::vector<BackgroundWriter::Failure> BackgroundWriter::TakeFailures() {
    std::vector<Failure> out;
    std::lock_guard lock(mutex_);
    out.swap(failures_);
    return out;
}

namespace {

// A save is handed over at the end of the frame that made it. Woken at that moment, a writer of
// normal standing may take the core from the main thread for a whole time slice, which on a
// phone with few cores stretches that frame and the next ones. So the writer waits for work as a
// batch thread, which never preempts on waking, and writes as a normal one: the writes' own
// wake-ups (a slow disk, a sync) then keep their usual turn, so a write is never held up by a
// busy main thread.
void WaitAsBatchThread(bool batch) {
#ifdef SCHED_BATCH
    sched_param param{};
    pthread_setschedparam(pthread_self(), batch ? SCHED_BATCH : SCHED_OTHER, &param);
#else
    (void)batch;
#endif
}

}  // namespace

void BackgroundWriter::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        WaitAsBatchThread(true);
        wake_.wait(lock, [&] { return !pending_.empty() || stop_; });
        if (pending_.empty()) return;  // stopping, and everything handed over is written
        Job job = std::move(pending_.front());
        pending_.pop_front();
        writing_ = true;
        lock.unlock();
        WaitAsBatchThread(false);

        std::string error;
        bool ok = false;
        try {
            std::string bytes = job.make();
            if (job.file.has_parent_path()) {
                std::error_code ec;
                std::filesystem::create_directories(job.file.parent_path(), ec);  // a failure shows at the create
            }
            ok = AtomicFile::Write(job.file, bytes, ops_, &error);
        } catch (const std::exception& e) {
            error = e.what();
        }

        lock.lock();
        writing_ = false;
        latestFailed_ = !ok;
        latestError_ = error;
        if (!ok) failures_.push_back({std::move(job.file), std::move(error)});
        done_.notify_all();
    }
}

}  // namespace cd
