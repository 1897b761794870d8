#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace cd::test {
namespace {

std::filesystem::path SourceTree() { return SourceResourcesDir().parent_path(); }

TEST(Version, NamesTheProjectVersionAndTheCommitItWasBuiltFrom) {
    GameRun head = RunShell("git -C '" + SourceTree().string() + "' rev-parse --short=12 HEAD");
    for (const char* flag : {"--version", "-V"}) {
        GameRun r = RunGame(flag);
        ASSERT_EQ(r.exitCode, 0) << flag << ": " << r.output;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(r.output, m, std::regex(R"(citydrive \d+\.\d+\.\d+ \(commit ([0-9a-z-]+)\)\n)")))
            << flag << ": " << r.output;
        // In a checkout the commit is the tree's own (marked when the tree had changes).
        if (head.exitCode == 0 && head.output.size() > 1) {
            EXPECT_EQ(m[1].str().substr(0, 12), head.output.substr(0, 12)) << r.output;
        }
    }
}

// A copy of the program outside its build folder behaves as an installed one: it takes its resources
// from PREFIX/share/citydrive beside its bin/, and says where it looked when they are not there,
// instead of reaching into the source tree.
TEST(InstallLayout, AProgramOutsideItsBuildFolderFindsItsResourcesBesideItselfOrSaysWhereItLooked) {
    TempDir prefix;
    std::filesystem::create_directories(prefix / "bin");
    auto exe = prefix / "bin" / "citydrive";
    std::filesystem::copy_file(GameBinary(), exe);
    auto data = (prefix / "data").string();

    GameRun missing = RunShell("'" + exe.string() + "' run --frames 1 --data-dir " + data + " 2>&1");
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
    EXPECT_NE(missing.output.find("cannot find the game's resources in " + (prefix / "share" / "citydrive").string()),
              std::string::npos)
        << missing.output;

    std::filesystem::create_directories(prefix / "share");
    std::filesystem::create_directory_symlink(SourceResourcesDir(), prefix / "share" / "citydrive");
    GameRun installed = RunShell("'" + exe.string() + "' run --frames 30 --age-answer yes --data-dir " + data + " 2>&1");
    EXPECT_EQ(installed.exitCode, 0) << installed.output;
    EXPECT_NE(installed.output.find("scenes loaded: 0_Startup"), std::string::npos) << installed.output;
}

}  // namespace
}  // namespace cd::test
