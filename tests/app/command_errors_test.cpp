// Command lines that cannot work: each ends with a clear line and its exit status, never with an
// abort, whatever the command was in the middle of.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace cd::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

struct BadLine {
    std::string args;
    int exitCode;
    std::string says;  // in the output
};

// Runs each line and goes on after a mismatch, with the trace naming the command line at fault.
// The C++ runtime prints "terminate" when an exception escapes, so its absence shows that the
// error was caught and reported.
void ExpectRefused(const std::vector<BadLine>& lines) {
    for (const BadLine& l : lines) {
        SCOPED_TRACE(l.args);
        GameRun r = RunGame(l.args);
        EXPECT_EQ(r.exitCode, l.exitCode) << r.output;
        EXPECT_THAT(r.output, HasSubstr(l.says));
        EXPECT_THAT(r.output, Not(HasSubstr("terminate")));
    }
}

TEST(CommandErrors, ADataFolderThatCannotBeMadeIsNamedByEveryCommand) {
    TempDir dir;
    WriteFile(dir / "a-file", "in the way");
    const std::string folders[] = {(dir / "a-file").string(), (dir / "a-file" / "below").string(), "/proc/self/x"};
    // The commands that write (the reading ones make nothing: below).
    const std::string commands[] = {"run --quiet --frames 1", "run --quiet --free-ride 0 --frames 1",
                                    "profile reset --yes", "profile import " + (dir / "in.json").string(),
                                    "content load x --server http://127.0.0.1:9/"};
    WriteFile(dir / "in.json", "{}");
    std::vector<BadLine> lines;
    for (auto& folder : folders)
        for (auto& command : commands)
            lines.push_back(
                {command + " --data-dir " + folder, 1, "the data folder '" + folder + "' cannot be created"});
    ExpectRefused(lines);
}

// The commands that only read (profile show, path, export) create nothing: a data folder that is
// not there stays not there, and export writes no document of a progress that was never stored.
TEST(CommandErrors, ReadingCommandsCreateNothing) {
    TempDir dir;
    WriteFile(dir / "a-file", "in the way");
    const fs::path missing = dir / "no" / "such" / "folder", out = dir / "out.json";
    const std::string notThere = " --data-dir " + missing.string();
    const std::string aFile = " --data-dir " + (dir / "a-file").string();
    ExpectRefused({
        {"profile export " + out.string() + notThere, 1,
         "Not exporting: there is no data folder at '" + missing.string() + "'"},
        {"profile show" + aFile, 1, "the data folder '" + (dir / "a-file").string() + "' is not a folder"},
        {"profile path" + aFile, 1, "is not a folder"},
        {"profile export " + out.string() + aFile, 1, "is not a folder"},
    });
    GameRun show = RunGame("profile show" + notThere);
    EXPECT_EQ(show.exitCode, 0) << show.output;
    EXPECT_THAT(show.output, HasSubstr("No profile stored in " + (missing / "prefs.json").string()));
    GameRun path = RunGame("profile path" + notThere);
    EXPECT_EQ(path.exitCode, 0) << path.output;
    EXPECT_EQ(path.output, (missing / "prefs.json").string() + "\n");
    EXPECT_FALSE(fs::exists(dir / "no")) << "no folder made";
    EXPECT_FALSE(fs::exists(out));
}

TEST(CommandErrors, BrokenConfigurationAndStartUpScenesEndTheRunWithAnError) {
    TempDir dir;
    const std::string data = " --data-dir " + (dir / "data").string();
    const std::string fixtures = (FixturesDir() / "resources").string();
    auto freeRide = [&](const std::string& file, const std::string& text) {
        return "run --quiet --free-ride 0 --frames 10 --resources " + ResourcesWith(dir, file, text.c_str()).string() +
               data;
    };
    ExpectRefused({
        {freeRide("configs/cities/city_0.json", R"({"kind": "CityData", "id": 0,)"), 1, "city_0"},
        {freeRide("configs/cars/car_0.json", R"({"kind": "CarData", "id": "zero"})"), 1, "car_0"},
        {freeRide("configs/cars/car_0.json", R"({"kind": "CarData", "id": 0, "colorTable": "nothing"})"), 1, "car_0"},
        // A start-up scene that is there but does not load, as a file and as its objects.
        {"run --quiet --frames 5 --resources " + fixtures + " --scene broken" + data, 1,
         "'broken' could not be loaded"},
        {"run --quiet --frames 5 --resources " + fixtures + " --scene bad_type" + data, 1,
         "'bad_type' could not be loaded"},
        {"run --quiet --frames 5 --resources " + ResourcesWith(dir, "scenes/0_Startup.json", "[").string() + data, 1,
         "'0_Startup' could not be loaded"},
    });
}

// A scene after the start-up one that cannot load (the city, the menu) ends the run there, naming
// its file, rather than running its whole time stuck on the loading window and passing.
TEST(CommandErrors, ASceneThatCannotLoadEndsTheRunNamingItsFile) {
    TempDir dir;
    const std::string data = " --data-dir " + (dir / "data").string();
    const std::string city = " --resources " + ResourcesWith(dir, "scenes/City_0.json", "not a scene").string();
    const std::string menu = " --resources " + ResourcesWith(dir, "scenes/1_Menu.json", "{\"name\":").string();
    const std::string cityFile = "the scene 'City_0' could not be loaded: scenes/City_0.json";
    const std::string menuFile = "the scene '1_Menu' could not be loaded: scenes/1_Menu.json";
    ExpectRefused({
        {"run --quiet --age-answer yes --free-ride 0" + city + data, 1, cityFile},
        {"run --quiet --age-answer yes --career 0" + city + data, 1, cityFile},
        {"run --quiet --age-answer yes --career-all" + city + data, 1, cityFile},
        {"run --quiet --age-answer yes --free-ride 0" + menu + data, 1, menuFile},
        {"run --quiet --age-answer yes --career-all" + menu + data, 1, menuFile},
        {"run --quiet --age-answer yes --frames 120" + menu + data, 1, menuFile},
    });
}

TEST(CommandErrors, DurationsOutsideAYearOrNotNumbersAreRefused) {
    TempDir dir;
    const std::string data = " --data-dir " + dir.path().string();
    std::vector<BadLine> lines;
    // A year of 365 days has 31,536,000 seconds, so 31536001 is the first whole number past the
    // limit. The values are attached with "=" so that a leading minus is not taken for another
    // option.
    for (const char* seconds : {"1e300", "31536001", "-1", "nan", "inf", "-inf", "ten", "5s"})
        lines.push_back({std::string("run --seconds='") + seconds + "'" + data, 2, "--seconds"});
    // At sixty frames a second the same year has 31,536,000 * 60 = 1,892,160,000 frames, and the
    // second value is one more. The first is too large even for an unsigned 64-bit integer, so it
    // must be refused rather than wrapped to a small number.
    for (const char* frames : {"99999999999999999999", "1892160001", "-3", "1.5", "1e3", "lots"})
        lines.push_back({std::string("run --frames='") + frames + "'" + data, 2, "--frames"});
    ExpectRefused(lines);
    // The edges themselves are fine (checked without running them).
    GameRun zero = RunGame("run --quiet --seconds 0" + data);
    EXPECT_EQ(zero.exitCode, 0) << zero.output;
    EXPECT_THAT(zero.output, HasSubstr("ran 0 frames"));
}

// The files a user hands the game are read by one reader: a regular file only, up to its cap, and
// every refusal names the file. A named pipe is not waited on, a link to an endless device is not
// read until memory runs out, a folder is not read as a file.
TEST(CommandErrors, AFileHandedToTheGameThatIsNotARegularFileOrTooLargeIsRefusedNamingIt) {
    TempDir dir;
    const fs::path pipe = dir / "pipe", folder = dir / "folder", zero = dir / "zero", missing = dir / "missing";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder);
    fs::create_symlink("/dev/zero", zero);
    // Sparse files just past each cap: 1 MiB for scripts and settings, 64 MiB for a progress document.
    const fs::path bigScript = dir / "big.play", bigDocument = dir / "big.json";
    WriteFile(bigScript, "");
    fs::resize_file(bigScript, (1u << 20) + 1);
    WriteFile(bigDocument, "");
    fs::resize_file(bigDocument, (64u << 20) + 1);
    struct Kind {
        fs::path file;
        std::string says;
    };
    auto refused = [](const fs::path& file, const std::string& why) { return "'" + file.string() + "': " + why; };
    const Kind kinds[] = {{pipe, refused(pipe, "it is a named pipe, not a regular file")},
                          {folder, refused(folder, "it is a folder, not a regular file")},
                          {zero, refused(zero, "it is a device, not a regular file")},
                          {missing, refused(missing, "No such file or directory")}};
    const std::string data = " --data-dir " + (dir / "data").string();
    std::vector<BadLine> lines;
    for (const Kind& k : kinds) {
        lines.push_back({"profile import " + k.file.string() + data, 1, k.says});
        lines.push_back({"run --quiet --play " + k.file.string() + data, 2, k.says});
        lines.push_back({"run --quiet --frames 1 --ads-settings " + k.file.string() + data, 2, k.says});
    }
    const std::string overMiB = refused(bigScript, "it is larger than the 1 MiB");
    lines.push_back(
        {"profile import " + bigDocument.string() + data, 1, refused(bigDocument, "it is larger than the 64 MiB")});
    lines.push_back({"run --quiet --play " + bigScript.string() + data, 2, overMiB});
    lines.push_back({"run --quiet --frames 1 --ads-settings " + bigScript.string() + data, 2, overMiB});
    for (const BadLine& l : lines) {
        SCOPED_TRACE(l.args);
        // A reader that waits or reads for ever is stopped, and fails the case.
        GameRun r = RunShell("timeout 60 " + GameBinary().string() + " " + l.args);
        EXPECT_EQ(r.exitCode, l.exitCode) << r.output;
        EXPECT_THAT(r.output, HasSubstr(l.says));
        EXPECT_THAT(r.output, Not(HasSubstr("terminate")));
        EXPECT_THAT(r.output, Not(HasSubstr("basic_filebuf")));
    }
    EXPECT_FALSE(fs::exists(dir / "data" / "prefs.json")) << "nothing was imported";
}

// A failure the command reports is one line on standard error: not the log's line first and then
// the command's own.
TEST(CommandErrors, AFailureIsOneLineOnStandardError) {
    TempDir dir;
    WriteFile(dir / "a-file", "in the way");
    WriteFile(dir / "in.json", "{}");
    auto stderrOf = [](const std::string& command) {
        return RunShell("{ " + command + " 2>&1 >/dev/null; }");  // standard error alone
    };
    // The default data folder, under a data home that is a file, for the commands that make it.
    const std::string home = "XDG_DATA_HOME=" + (dir / "a-file").string() + " " + GameBinary().string() + " ";
    for (const std::string& command :
         std::vector<std::string>{"run --quiet --frames 1", "run --quiet --free-ride 0 --frames 1",
                                  "profile reset --yes", "profile import " + (dir / "in.json").string()}) {
        SCOPED_TRACE(command);
        GameRun r = stderrOf(home + command);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.output,
                    HasSubstr("the data folder '" + (dir / "a-file" / "citydrive").string() + "' cannot be created"));
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

// A broken resource the game can do without is said once, and the game goes on without it: music
// files of random bytes or of none (no music), a truncated text table (the texts show their keys).
TEST(CommandErrors, ABrokenResourceIsLoggedOnceAndTheGameGoesOn) {
    TempDir dir;
    const fs::path music = ResourcesWith(dir, "Music/city_lights.ogg", std::string(2000, '\x5a').c_str());
    WriteFile(music / "Music" / "night_drive.ogg", "");
    const std::string english = ReadFile(SourceResourcesDir() / "localization" / "english.json");
    const fs::path texts = ResourcesWith(dir, "localization/english.json", english.substr(0, english.size() / 3).c_str());
    struct Case {
        fs::path resources;
        std::vector<std::string> saidOnce;  // each in exactly one line
    };
    const Case cases[] = {
        {music, {"'Music/city_lights' is left out", "'Music/night_drive' is left out"}},
        {texts, {"no text table can be read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources.string());
        GameRun r =
            RunGame("run --quiet --age-answer yes --free-ride 0 --frames 600 --resources " + c.resources.string() +
                    " --data-dir " + (dir / ("data-" + c.resources.filename().string())).string());
        EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
        EXPECT_THAT(r.output, HasSubstr("scenes loaded: 0_Startup, 1_Menu, Garage, City_0")) << "the game went on";
        for (const std::string& said : c.saidOnce) {
            size_t lines = 0;
            for (size_t at = r.output.find(said); at != std::string::npos; at = r.output.find(said, at + 1)) ++lines;
            EXPECT_EQ(lines, 1u) << said;
        }
        EXPECT_LT(std::count(r.output.begin(), r.output.end(), '\n'), 60)
            << "no line a frame: " << r.output.substr(0, 2000);
    }
}

}  // namespace
}  // namespace cd::test
