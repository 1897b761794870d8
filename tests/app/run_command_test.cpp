/*
 * Runs the game through RunGame with command-line arguments and judges each run by its exit code,
 * its captured output and the files it leaves: the JSON summary and the data folder's prefs.json.
 * Each test makes its own TempDir, so no saved answer or lock passes from one to another. The exit
 * code is asserted before a summary is parsed, because a failed run may have left none.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/io/folder_lock.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using Result = GameRun;

TEST(RunCommand, RunsTheStartupSceneAndWritesASummaryScriptsCanRead) {
    TempDir dir;
    auto summaryFile = dir / "summary.json";
    Result r = RunGame("run --frames 30 --data-dir " + (dir / "data").string() + " --summary " + summaryFile.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("scenes loaded: 0_Startup"), std::string::npos) << r.output;
    auto summary = nlohmann::json::parse(ReadFile(summaryFile));
    EXPECT_EQ(summary["frames"], 30);
    // A missing key reads as null, and indexing null by number would quietly turn it into an
    // array, so the type is checked first.
    ASSERT_TRUE(summary["scenesLoaded"].is_array());
    EXPECT_EQ(summary["scenesLoaded"][0], "0_Startup");
    EXPECT_GE(summary["objects"].get<int>(), 1);
}

TEST(RunCommand, StartUpAsAPersonMeetsItShowsLanguageAgeQuestionAndAdvertising) {
    struct Case {
        const char* language;
        const char* answer;
        bool panelShown;
        bool adsStarted;
    };
    // In English the question appears, and advertising waits for an answer: "none" leaves it
    // unstarted, while even "no" starts it. In Russian no panel appears, so it starts with no
    // answer given.
    for (const Case& c : {Case{"English", "none", true, false}, Case{"English", "no", true, true},
                          Case{"Russian", "none", false, true}}) {
        // A fresh folder for each case, or the answer stored by the "no" run would still be there
        // for the next.
        TempDir dir;
        auto summaryFile = dir / "summary.json";
        Result r = RunGame(std::string("run --seconds 5 --quiet --system-language ") + c.language + " --age-answer " +
                           c.answer + " --data-dir " + (dir / "data").string() + " --summary " + summaryFile.string());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto summary = nlohmann::json::parse(ReadFile(summaryFile));
        EXPECT_EQ(summary["language"], c.language);
        EXPECT_EQ(summary["agePanelShown"], c.panelShown) << c.language << " " << c.answer;
        auto ads = summary["ads"].get<std::vector<std::string>>();
        // The emptiness check comes first because front() on an empty vector is undefined; an
        // empty list counts as not started.
        bool started = !ads.empty() && ads.front() == "init";
        EXPECT_EQ(started, c.adsStarted) << c.language << " " << c.answer;
        EXPECT_EQ(summary["scenesLoaded"], nlohmann::json({"0_Startup", "1_Menu", "Garage"}));
        if (std::string(c.answer) == "no") {
            // The answer reached the preferences file.
            auto prefs = ReadFile(dir / "data" / "prefs.json");
            EXPECT_NE(prefs.find("AgeConsentAsked"), std::string::npos);
        }
    }
}

// Two game processes on one data folder would overwrite each other's saves: the second one stops.
TEST(RunCommand, ASecondRunOnAFolderInUseStops) {
    TempDir dir;
    const auto data = dir / "data";
    std::filesystem::create_directory(data);
    {
        std::string error;
        // The lock lasts until the end of this block, so the run inside meets a held folder and
        // the one after it a free one.
        auto lock = FolderLock::TryLock(data, error);  // as a run in another process holds it
        ASSERT_TRUE(lock) << error;
        Result r = RunGame("run --frames 30 --quiet --data-dir " + data.string());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find("in use"), std::string::npos) << r.output;
        // The refusal has to come before anything is saved.
        EXPECT_FALSE(std::filesystem::exists(data / "prefs.json"));
    }
    // The same folder now works, which shows that the lock alone caused the refusal.
    Result r = RunGame("run --frames 30 --quiet --age-answer no --data-dir " + data.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(RunCommand, RefusesBadArguments) {
    TempDir dir;
    EXPECT_NE(RunGame("run --frames -3 --data-dir " + dir.path().string()).exitCode, 0);
    // Either limit is accepted alone, as in the tests above; only the pair is refused.
    EXPECT_NE(RunGame("run --frames 2 --seconds 1").exitCode, 0);
    EXPECT_NE(RunGame("run --scene no_such_scene --frames 1 --data-dir " + dir.path().string()).exitCode, 0);
    EXPECT_NE(RunGame("").exitCode, 0) << "a subcommand is required";
    EXPECT_NE(RunGame("run --frames 1 --age-answer maybe --data-dir " + dir.path().string()).exitCode, 0);
    EXPECT_NE(RunGame("run --frames 1 --system-language Klingon --data-dir " + dir.path().string()).exitCode, 0);
}

}  // namespace
}  // namespace cd::test
