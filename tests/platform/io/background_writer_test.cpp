#include "platform/io/background_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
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
// The writer must never take the core from the frame that handed it a save.
TEST(BackgroundWriter, WritesOnABatchThread) {
    TempDir dir;
    FileOps ops;
    BackgroundWriter writer(ops);
    std::atomic<int> policy{-1};
    writer.Hand(dir / "f", [&] {
        policy = sched_getscheduler(0);
        return std::string("x");
    });
    ASSERT_TRUE(writer.Wait());
    EXPECT_EQ(policy.load(), SCHED_BATCH);
}
#endif

}  // namespace
}  // namespace cd::test
