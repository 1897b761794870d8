#include "platform/io/background_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "faulty_file_ops.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using ::testing::HasSubstr;

// A hand-over that blocks the writer thread until released, so a test can queue behind it.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false, entered = false;
    void Pass() {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
    }
    void WaitEntered() {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return entered; });
    }
    void Open() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};

TEST(BackgroundWriter, EachFileGetsTheLatestHandOverInOrderAndWaitReturnsWhenAllIsOnDisk) {
    TempDir dir;
    FileOps ops;
    BackgroundWriter writer(ops);
    Gate gate;
    std::vector<std::string> made;
    std::mutex madeMutex;
    auto make = [&](std::string text) {
        return [&, text] {
            std::lock_guard lock(madeMutex);
            made.push_back(text);
            return text;
        };
    };
    writer.Hand(dir / "first", [&] {
        gate.Pass();
        return std::string("first");
    });
    gate.WaitEntered();
    // While the writer is busy, three hand-overs for one file leave only the last, which keeps
    // its place in the queue ahead of a file handed over after the first of them.
    writer.Hand(dir / "a" / "profile", make("one"));
    writer.Hand(dir / "other", make("other"));
    writer.Hand(dir / "a" / "profile", make("two"));
    writer.Hand(dir / "a" / "profile", make("three"));
    gate.Open();
    EXPECT_TRUE(writer.Wait());
    EXPECT_EQ(ReadFile(dir / "first"), "first");
    EXPECT_EQ(ReadFile(dir / "a" / "profile"), "three") << "the missing folder is made";
    EXPECT_EQ(ReadFile(dir / "other"), "other");
    EXPECT_THAT(made, ::testing::ElementsAre("three", "other"));
}

TEST(BackgroundWriter, AFailedWriteIsReportedOnceAndTheNextGoodOneClearsIt) {
    TempDir dir;
    FaultyFileOps ops;
    ops.fault = FaultyFileOps::Fault{Op::Fsync, 1};
    BackgroundWriter writer(ops);
    writer.Hand(dir / "f", [] { return std::string("lost"); });
    EXPECT_FALSE(writer.Wait());
    EXPECT_TRUE(writer.LatestFailed());
    auto failures = writer.TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].file, dir / "f");
    EXPECT_FALSE(failures[0].error.empty());
    EXPECT_TRUE(writer.TakeFailures().empty()) << "taken once";

    // A make that throws fails its write with the exception's text.
    writer.Hand(dir / "f", []() -> std::string { throw std::runtime_error("no bytes today"); });
    EXPECT_FALSE(writer.Wait());
    EXPECT_THAT(writer.LatestError(), HasSubstr("no bytes today"));

    writer.Hand(dir / "f", [] { return std::string("kept"); });
    EXPECT_TRUE(writer.Wait());
    EXPECT_FALSE(writer.LatestFailed());
    EXPECT_EQ(ReadFile(dir / "f"), "kept");
}

TEST(BackgroundWriter, TheDestructorWritesWhatWasHandedOver) {
    TempDir dir;
    FileOps ops;
    {
        BackgroundWriter writer(ops);
        for (int i = 0; i < 20; ++i) writer.Hand(dir / ("f" + std::to_string(i)), [i] { return std::to_string(i); });
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ReadFile(dir / ("f" + std::to_string(i))), std::to_string(i));
}

#ifdef SCHED_BATCH
// The writer never takes the core from the frame that hands it a save (it waits as a batch thread,
// which does not preempt on waking), and writes as a normal thread.
TEST(BackgroundWriter, WaitsForWorkAsABatchThreadAndWritesAsANormalOne) {
    TempDir dir;
    FileOps ops;
    BackgroundWriter writer(ops);
    std::atomic<int> writing{-1};
    writer.Hand(dir / "f", [&] {
        writing = sched_getscheduler(0);
        return std::string("x");
    });
    ASSERT_TRUE(writer.Wait());
    EXPECT_EQ(writing.load(), SCHED_OTHER);
    // Waiting now: its policy as seen from here.
    pid_t tid = -1;
    writer.Hand(dir / "g", [&] {
        tid = static_cast<pid_t>(syscall(SYS_gettid));
        return std::string("y");
    });
    ASSERT_TRUE(writer.Wait());
    int waiting = -1;
    for (int i = 0; i < 200 && waiting != SCHED_BATCH; ++i) {
        waiting = sched_getscheduler(tid);
        if (waiting != SCHED_BATCH) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(waiting, SCHED_BATCH);
}
#endif

}  // namespace
}  // namespace cd::test
