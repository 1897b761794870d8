/*
 * Checks that a file is replaced as a whole or not at all: new content goes to a temporary file
 * beside the target, which is then renamed over it. File calls go through a FileOps object, so the
 * tests can inject errors and short writes or record the calls. Most checks compare the full
 * listing of the folder, which also reveals a temporary file left behind.
 */
#include "platform/io/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>

#include "faulty_file_ops.h"
#include "support/test_support.h"

namespace cd {
namespace {

using test::FaultyFileOps;
using test::Op;

// The names in a folder.
std::set<std::string> Names(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string Payload() {
    std::string s;
    // Neighbouring 1000-byte pieces differ, as 1000 is not a multiple of 26. A piece written twice
    // or out of place therefore shows in the content.
    for (int i = 0; i < 20000; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

// Interrupted calls are retried and short writes resumed: the file is the whole payload.
TEST(AtomicFile, RetriesInterruptedCallsAndResumesShortWrites) {
    struct Case {
        const char* name;
        std::optional<FaultyFileOps::Fault> fault;
    };
    const Case cases[] = {
        {"short writes only", std::nullopt},
        {"EINTR on create", FaultyFileOps::Fault{Op::Open, 1, false, EINTR}},
        {"EINTR on a write in the middle", FaultyFileOps::Fault{Op::Write, 3, false, EINTR}},
        {"EINTR on fsync", FaultyFileOps::Fault{Op::Fsync, 1, false, EINTR}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        FaultyFileOps ops;
        ops.maxWrite = 1000;
        ops.fault = c.fault;
        std::string error;
        ASSERT_TRUE(AtomicFile::Write(dir / "f", Payload(), ops, &error)) << error;
        EXPECT_EQ(test::ReadFile(dir / "f"), Payload());
        // With at most 1000 bytes per call, 20000 bytes need at least 20 writes. The bound is not
        // exact because an interrupted write is made again.
        EXPECT_GE(ops.Calls(Op::Write), 20);
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"f"});
    }
}

// Records where each write created its temporary file, and how.
class RecordingFileOps : public FileOps {
public:
    int Open(const std::filesystem::path& path, int flags, mode_t mode) override {
        // Noted before the real call, so an attempt that fails is listed as well.
        opened.push_back({path, flags});
        return FileOps::Open(path, flags, mode);
    }
    std::vector<std::pair<std::filesystem::path, int>> opened;
};

// Whatever sits at a temporary name (a folder named like the old fixed one, a file a killed run
// left) never stops a save: each write creates a fresh name of its own, exclusively.
TEST(AtomicFile, EachWriteTakesAFreshTemporaryNameThatNothingBlocks) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "f.tmp");
    test::WriteFile(dir / "f.tmp-00000000", "left by a killed run");
    RecordingFileOps ops;
    std::string error;
    for (const char* text : {"one", "two", "three"}) {
        ASSERT_TRUE(AtomicFile::Write(dir / "f", text, ops, &error)) << error;
        EXPECT_EQ(test::ReadFile(dir / "f"), text);
    }
    std::set<std::filesystem::path> names;
    for (auto& [path, flags] : ops.opened) {
        names.insert(path);
        EXPECT_EQ(path.parent_path(), dir.path());
        EXPECT_TRUE(AtomicFile::IsTemporaryOf(dir / "f", path)) << path;
        // Together these flags make the open fail if the name exists, so a write cannot take over
        // a file that is already there.
        EXPECT_TRUE((flags & O_CREAT) && (flags & O_EXCL)) << path;
    }
    EXPECT_EQ(names.size(), 3u);
    // Write leaves older leftovers alone; clearing them is the job of RemoveLeftovers.
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"f", "f.tmp", "f.tmp-00000000"}));
}

// Only regular files of our own pattern go; anything else of a similar name stays.
TEST(AtomicFile, RemoveLeftoversTakesOnlyOurOwnTemporaryFiles) {
    test::TempDir dir;
    for (const char* ours : {"f.tmp", "f.tmp-0a1b2c3d", "f.tmp-zzzzzzzz"}) test::WriteFile(dir / ours, "x");
    // A removable name is "f.tmp", alone or followed by "-" and exactly eight characters from 0-9
    // and a-z. Upper case, seven or nine characters, or "_" break the pattern. "folder00" and
    // "link0000" do fit it, and stay only because they are not regular files.
    const std::set<std::string> kept = {
        "f",      "f.tmp-0A1B2C3D", "f.tmp-0a1b2c3", "f.tmp-0a1b2c3d4", "f.tmp-0a1b2c3_", "g.tmp-0a1b2c3d",
        "f.tmpx", "f.tmp-folder00", "f.tmp-link0000"};
    for (const auto& name : kept)
        if (name != "f.tmp-folder00" && name != "f.tmp-link0000") test::WriteFile(dir / name, "keep");
    std::filesystem::create_directory(dir / "f.tmp-folder00");
    test::WriteFile(dir / "f.tmp-folder00" / "inside", "keep");
    // The link points to a regular file, so its type has to be judged without following it.
    std::filesystem::create_symlink(dir / "f", dir / "f.tmp-link0000");

    AtomicFile::RemoveLeftovers(dir / "f", FileOps::System());
    EXPECT_EQ(Names(dir.path()), kept);
    EXPECT_EQ(test::ReadFile(dir / "f"), "keep");
}

TEST(AtomicFile, ReportsTheFailingStep) {
    test::TempDir dir;
    test::WriteFile(dir / "f", "old");
    FaultyFileOps ops;
    // By the time of the rename the new content has been written, but only to the temporary file,
    // so the target must still hold "old".
    ops.fault = FaultyFileOps::Fault{Op::Rename, 1, false, EXDEV};
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(dir / "f", "new", ops, &error));
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EXDEV)), std::string::npos) << error;
    EXPECT_EQ(test::ReadFile(dir / "f"), "old");
}

}  // namespace
}  // namespace cd
