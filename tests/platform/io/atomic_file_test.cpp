#include "platform/io/atomic_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "faulty_file_ops.h"
#include "support/test_support.h"

namespace cd {
namespace {

using test::FaultyFileOps;
using test::Op;

std::string Payload() {
    std::string s;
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
        EXPECT_GE(ops.Calls(Op::Write), 20);
        EXPECT_FALSE(std::filesystem::exists(AtomicFile::TempPathFor(dir / "f")));
    }
}

TEST(AtomicFile, ReplacesLeftoverTemporaryFile) {
    test::TempDir dir;
    test::WriteFile(AtomicFile::TempPathFor(dir / "f"), std::string(50000, 'x'));
    std::string error;
    ASSERT_TRUE(AtomicFile::Write(dir / "f", "new", FileOps::System(), &error)) << error;
    EXPECT_EQ(test::ReadFile(dir / "f"), "new");
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::TempPathFor(dir / "f")));
}

TEST(AtomicFile, ReportsTheFailingStep) {
    test::TempDir dir;
    test::WriteFile(dir / "f", "old");
    FaultyFileOps ops;
    ops.fault = FaultyFileOps::Fault{Op::Rename, 1, false, EXDEV};
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(dir / "f", "new", ops, &error));
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EXDEV)), std::string::npos) << error;
    EXPECT_EQ(test::ReadFile(dir / "f"), "old");
}

}  // namespace
}  // namespace cd
