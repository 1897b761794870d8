/*
 * Tests an exclusive lock on a folder by trying to take it twice: within one process, from a
 * forked child, after its holder goes out of scope, and after its holder is killed. A folder that
 * does not exist must give an error naming it.
 */
#include "platform/io/folder_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace cd {
namespace {

using ::testing::HasSubstr;

// One holder at a time, in this process or another; the lock goes with its holder, also when
// the holder dies without letting go.
TEST(FolderLock, OneHolderAtATime) {
    test::TempDir dir;
    std::string error;
    {
        auto first = FolderLock::TryLock(dir.path(), error);
        ASSERT_TRUE(first) << error;
        EXPECT_FALSE(FolderLock::TryLock(dir.path(), error));
        EXPECT_THAT(error, HasSubstr("in use"));
        EXPECT_THAT(error, HasSubstr(dir.path().string()));

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string e;
            // _exit skips destructors, so the child's copies of dir and first are not torn down
            // under the parent.
            _exit(FolderLock::TryLock(dir.path(), e) ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 3) << "another process finds the folder in use";
    }
    EXPECT_TRUE(FolderLock::TryLock(dir.path(), error)) << "released with its holder";

    // A holder killed outright leaves no lock behind.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        std::string e;
        auto lock = FolderLock::TryLock(dir.path(), e);
        char c = lock ? 1 : 0;
        if (write(ready[1], &c, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char held = 0;
    // Blocks until the child has tried for the lock; without this the parent could get there
    // first.
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 1);
    EXPECT_FALSE(FolderLock::TryLock(dir.path(), error));
    kill(holder, SIGKILL);
    // Reaping the child makes sure it is gone, its descriptors closed, before the lock is tried
    // again.
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(FolderLock::TryLock(dir.path(), error)) << error;
    close(ready[0]);
    close(ready[1]);
}

TEST(FolderLock, AFolderThatIsNotThereIsAnError) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(FolderLock::TryLock(dir / "missing", error));
    EXPECT_THAT(error, HasSubstr("missing"));
}

}  // namespace
}  // namespace cd
