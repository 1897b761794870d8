/*
 * Plays the career end to end by launching the game with command line arguments and checking what
 * it leaves behind: exit code, console output, the JSON summary and the files in the data
 * directory. Runs that share a data directory share a profile, so money, best times, ghosts and
 * opened tracks carry over, and a test that needs a new profile takes another TempDir. The sums
 * build on a starting balance of 100 and, for track 0, a limit of 45 seconds and a reward of 300.
 * Exit code 1 stands for a run that started but could not go on, 2 for a refused request.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "support/test_support.h"

namespace cd::test {
namespace {

using nlohmann::json;

// The summary stays a null JSON value when the run failed. Its "tracks" then has size 0, so a test
// that asserts the size first stops there with the game's output.
struct Career {
    GameRun run;
    json summary;
};

// Launches one career run that must exit with 0. The profile goes to dir/data whatever the name,
// so calls with the same dir continue one profile, while each name gets its own summary file. A
// run expected to fail has to call RunGame directly.
Career RunCareer(const TempDir& dir, const std::string& name, const std::string& args) {
    auto summaryFile = dir / (name + ".json");
    Career c;
    c.run = RunGame("run --quiet --age-answer yes --data-dir " + (dir / "data").string() + " --summary " +
                    summaryFile.string() + " " + args);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_EQ(c.run.exitCode, 0) << c.run.output;
    if (c.run.exitCode == 0) c.summary = json::parse(ReadFile(summaryFile));
    return c;
}

// The career tracks as the resources configure them, by id.
json Tracks() {
    // Keyed by the id as text, because JSON object keys are strings. They sort as text, "10"
    // before "2", so callers look a track up by its id and not by position.
    json out = json::object();
    for (auto& entry : std::filesystem::directory_iterator(SourceResourcesDir() / "configs" / "tracks")) {
        json t = json::parse(ReadFile(entry.path()));
        out[std::to_string(t["id"].get<int>())] = t;
    }
    return out;
}

// Drives track 0 twice on one profile. The first drive sets the record and leaves the ghost; the
// second must be paid again, bringing the money from 400 to 700, without beating the record.
TEST(CareerRun, ATrackFinishedTwiceIsANewRecordOnlyTheFirstTime) {
    TempDir dir;
    Career first = RunCareer(dir, "first", "--career 0");
    ASSERT_EQ(first.summary["tracks"].size(), 1u) << first.run.output;
    json run = first.summary["tracks"][0];
    EXPECT_EQ(run["id"], 0);
    EXPECT_EQ(run["name"], "Harbour Sprint");
    EXPECT_EQ(run["result"], "finished");
    EXPECT_EQ(run["newRecord"], true);
    EXPECT_EQ(run["extensions"], 0);
    EXPECT_EQ(run["reward"], 300);
    EXPECT_EQ(first.summary["money"], 100 + 300) << "a new profile's money and the reward";
    EXPECT_EQ(run["best"], run["time"]);
    EXPECT_LT(run["time"].get<double>(), 45.0);
    EXPECT_NEAR(run["drivenSeconds"].get<double>(), run["time"].get<double>(), 1.0 / 60)
        << "the game time from the frame the race clock first counts";
    EXPECT_EQ(run["ghost"], false) << "nothing to race yet";
    EXPECT_EQ(run["splits"], json::array());
    // Readings have the form "1/12", "2/12" and so on. The part from the slash on is taken from
    // the first reading, every reading must then count up by one before that same total, and the
    // number of readings must equal it, so no gate is skipped or repeated.
    auto counter = run["checkpoints"].get<std::vector<std::string>>();
    ASSERT_GE(counter.size(), 10u);
    std::string total = counter.front().substr(counter.front().find('/'));
    for (size_t i = 0; i < counter.size(); ++i) EXPECT_EQ(counter[i], std::to_string(i + 1) + total);
    EXPECT_EQ("/" + std::to_string(counter.size()), total) << "one gate after another to the finish";
    EXPECT_THAT(first.run.output, ::testing::HasSubstr("start panel: Harbour Sprint | Time limit: 00:45.00 | "
                                                       "Best time: 00:00,00 | 300"));
    EXPECT_THAT(first.run.output, ::testing::HasSubstr("pressed start: money 100, checkpoint 1" + total + "\n"))
        << "the money the running display shows";
    EXPECT_THAT(first.run.output, ::testing::HasSubstr("finish panel: Harbour Sprint | 300 | New record: "));

    GameRun profile = RunGame("profile show --data-dir " + (dir / "data").string());
    EXPECT_THAT(profile.output,
                ::testing::ContainsRegex("0  Harbour Sprint +finished  best +0:[0-9][0-9]\\.[0-9][0-9]"));
    // The prefs entry is checked as raw text, which pins the key and the stored form and not just
    // what the profile command prints.
    EXPECT_THAT(ReadFile(dir / "data" / "prefs.json"), ::testing::HasSubstr("\"track_0_complete\":{\"int\":1}"));

    Career second = RunCareer(dir, "second", "--career 0");
    ASSERT_EQ(second.summary["tracks"].size(), 1u);
    EXPECT_EQ(second.summary["tracks"][0]["result"], "finished");
    EXPECT_EQ(second.summary["tracks"][0]["newRecord"], false) << "the same drive is no faster";
    // The best time must come through the second drive unchanged.
    EXPECT_EQ(second.summary["tracks"][0]["best"], run["best"]);
    EXPECT_EQ(second.summary["money"], 400 + 300);

    // The first run is the ghost of the second; the autopilot drives the same line both times.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "data" / "ghosts" / "track_0.ghost"));
    json again = second.summary["tracks"][0];
    EXPECT_EQ(again["ghost"], true) << second.run.output;
    auto splits = again["splits"].get<std::vector<double>>();
    // The start counts as a reading too, so there is one split for each counter text of the first
    // drive, with the leading one at zero.
    EXPECT_EQ(splits.size(), counter.size()) << "one a counter reading: the start, then every gate";
    ASSERT_FALSE(splits.empty());
    EXPECT_EQ(splits.front(), 0.0) << "the run and its ghost set off together";
    // The numbers may differ by up to 0.05 seconds at a gate, but the printed line below also
    // needs its first two splits to round to +0.00.
    for (double split : splits) EXPECT_NEAR(split, 0.0, 0.05);
    EXPECT_THAT(second.run.output, ::testing::HasSubstr("  split +0.00\n"));
    EXPECT_THAT(second.run.output, ::testing::HasSubstr("track  0 against its ghost: +0.00 +0.00"));
}

// Plays all tracks in one launch on a new profile. The expected count and rewards are read from
// the resource files, so adding a track or changing a reward there needs no edit here.
TEST(CareerRun, TheWholeCareerFinishesEveryTrackInOrderAndEndsInTheMenu) {
    TempDir dir;
    Career all = RunCareer(dir, "all", "--career-all");
    json tracks = Tracks();
    ASSERT_EQ(all.summary["tracks"].size(), tracks.size()) << all.run.output;
    int rewards = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        json& run = all.summary["tracks"][i];
        SCOPED_TRACE(run.dump());
        // The position in the summary must equal the id, which demands that ids run from 0 without
        // gaps and that tracks are driven in that order.
        EXPECT_EQ(run["id"], static_cast<int>(i));
        EXPECT_EQ(run["result"], "finished");
        EXPECT_EQ(run["newRecord"], true);
        EXPECT_EQ(run["reward"], tracks[std::to_string(i)]["Reward"]);
        rewards += run["reward"].get<int>();
    }
    // The rewards were summed from the run itself, after each was compared with its configured
    // value, so this shows that every one of them reached the balance exactly once.
    EXPECT_EQ(all.summary["money"], 100 + rewards);
    EXPECT_EQ(all.summary["activeScene"], "1_Menu");
    EXPECT_THAT(all.run.output, ::testing::Not(::testing::HasSubstr("[error]")));
}

// Track 1 of a copy of the resources is broken or missing: the career ends after track 0, the
// game names the track once, and no run of it is offered or paid.
TEST(CareerRun, ABrokenOrMissingTrackEndsTheCareerBeforeIt) {
    // The text replaces track 1's file; the other field is the message that must show up in the
    // output.
    struct Case {
        const char* text;  // track 1's file; null: no file
        const char* named;
    };
    // Covers a value out of range, a value of the wrong type and no file at all. In the second
    // message the asset's name appears twice, because ConfigLoader only cuts it off when ": "
    // follows directly, and here ".Reward" does.
    for (const Case& c : {
             Case{R"({"kind": "TrackData", "id": 1, "TrackName": "Old Town Loop", "CityID": 0,
                      "RequiredTime": -10, "Reward": -500})",
                  "configs/tracks/track_01 is broken and left out of the game: RequiredTime: -10"},
             Case{R"({"kind": "TrackData", "id": 1, "TrackName": "Old Town Loop", "CityID": 0,
                      "RequiredTime": 55, "Reward": "lots"})",
                  "configs/tracks/track_01 is broken and left out of the game: configs/tracks/track_01.Reward"},
             Case{nullptr, "The career ends after 1 track(s): there is no track 1 that reads"},
         }) {
        SCOPED_TRACE(c.named);
        // A new directory for each case: with a shared one, track 0 would be paid again and the
        // balance would no longer be 400.
        TempDir dir;
        std::string resources = " --resources " + ResourcesWith(dir, "configs/tracks/track_01.json", c.text).string();
        Career all = RunCareer(dir, "all", "--career-all" + resources);
        ASSERT_EQ(all.summary["tracks"].size(), 1u) << all.run.output;
        EXPECT_EQ(all.summary["tracks"][0]["id"], 0);
        EXPECT_EQ(all.summary["tracks"][0]["result"], "finished");
        EXPECT_EQ(all.summary["money"], 100 + 300);
        EXPECT_EQ(all.summary["activeScene"], "1_Menu") << "the career is over after track 0";
        EXPECT_THAT(all.run.output, ::testing::HasSubstr(c.named));
        // The first and last occurrence coincide only if there is a single one. Both searches also
        // agree when the text is absent, so the check above is needed as well.
        EXPECT_EQ(all.run.output.find(c.named), all.run.output.rfind(c.named)) << "named once";

        // Asks for track 1 directly on the profile that has just finished track 0, so the refusal
        // comes from the track not being there and not from its being locked.
        GameRun one = RunGame("run --quiet --age-answer yes --career 1 --frames 1 --data-dir " +
                              (dir / "data").string() + resources);
        EXPECT_EQ(one.exitCode, 2) << one.output;
        EXPECT_THAT(one.output, ::testing::HasSubstr("--career: there is no track with id 1"));
        GameRun profile = RunGame("profile show --data-dir " + (dir / "data").string() + resources);
        EXPECT_THAT(profile.output, ::testing::Not(::testing::HasSubstr("Old Town Loop")));
        EXPECT_THAT(ReadFile(dir / "data" / "prefs.json"), ::testing::Not(::testing::HasSubstr("track_1_")));
    }
}

// Measures an undisturbed drive first, then repeats it with a delay at the start that pushes it
// past the limit: once with the extension taken, once without, and once with the video closed
// early.
TEST(CareerRun, WhenTheTimeRunsOutAVideoBuysFifteenSecondsOrTheRunFails) {
    // The measuring drive gets its own profile, so that its record, ghost and reward do not show
    // up in the run under test.
    TempDir scratch, dir;
    Career plain = RunCareer(scratch, "plain", "--career 0");
    ASSERT_EQ(plain.summary["tracks"].size(), 1u);
    // Dawdle so long that the time runs out three seconds before the finish.
    double dawdle = 45.0 - plain.summary["tracks"][0]["time"].get<double>() + 3.0;
    // If the plain drive takes 40 seconds, the delay is 45 - 40 + 3 = 8 and the finish comes at 48
    // seconds: too late for the limit of 45, but well within the 60 that one extension allows.
    std::string late = "--career 0 --dawdle " + std::to_string(dawdle);

    Career extended = RunCareer(dir, "extended", late + " --take-extension 1");
    json run = extended.summary["tracks"][0];
    EXPECT_EQ(run["result"], "finished") << extended.run.output;
    EXPECT_EQ(run["extensions"], 1);
    // With those numbers, 48 seconds driven count as 33 on the clock.
    EXPECT_NEAR(run["time"].get<double>(), run["drivenSeconds"].get<double>() - 15.0, 1.0 / 60)
        << "15 seconds off the time actually driven, to the overshoot the time-out drops";
    // Shows that the original limit really was passed, so the finish depended on the extension.
    EXPECT_GT(run["drivenSeconds"].get<double>(), 45.0);
    EXPECT_THAT(extended.run.output, ::testing::HasSubstr("offer: +15 seconds for a video? 5"));

    // The failed run needs an unused profile, as a track finished earlier would already have left
    // money and a record.
    TempDir fresh;
    Career failed = RunCareer(fresh, "failed", late);
    run = failed.summary["tracks"][0];
    EXPECT_EQ(run["result"], "failed") << failed.run.output;
    EXPECT_EQ(run["extensions"], 0);
    EXPECT_EQ(run["reward"], 0);
    EXPECT_EQ(run["best"], 0);
    EXPECT_EQ(failed.summary["money"], 100);
    // The panel still names the 300 that could have been earned, although the summary must report
    // a reward of 0.
    EXPECT_THAT(failed.run.output, ::testing::HasSubstr("failure panel: Harbour Sprint | Time limit: 00:45.00 | 300"));
    EXPECT_THAT(ReadFile(fresh / "data" / "prefs.json"), ::testing::Not(::testing::HasSubstr("track_0")))
        << "nothing recorded";

    // A video closed before its end gives nothing, and the offer then waits without its countdown:
    // the run stops at once, saying so, instead of standing frozen to its frame limit.
    TempDir closed;
    WriteFile(closed / "ads.json", R"({"rewardedWatchedToEnd": false})");
    // Uses RunGame directly, since RunCareer would report the expected exit code 1 as a failure.
    GameRun stuck = RunGame("run --quiet --age-answer yes --data-dir " + (closed / "data").string() +
                            " --ads-settings " + (closed / "ads.json").string() + " " + late + " --take-extension 1");
    EXPECT_EQ(stuck.exitCode, 1) << stuck.output;
    EXPECT_THAT(stuck.output, ::testing::HasSubstr("asked for the extension (1 of 1): watching a video\n"
                                                   "career: the extension's video was closed before its end, so no "
                                                   "15 more seconds; the offer waits without its countdown; stopping"));
    // One or two digits must stand between the bracket and the decimal point, so anything from 100
    // seconds up does not match.
    EXPECT_THAT(stuck.output, ::testing::ContainsRegex("citydrive ran [0-9]+ frames \\(([0-9]|[1-9][0-9])\\."))
        << "a minute or so of game time, not the three hours of the frame limit";
}

// The summary's reward is the whole sum paid, not the extra half: 2 * 300 = 600, and 100 + 600 =
// 700.
TEST(CareerRun, TheDoubledRewardPaysTwice) {
    TempDir dir;
    Career doubled = RunCareer(dir, "doubled", "--career 0 --double-reward");
    EXPECT_EQ(doubled.summary["tracks"][0]["reward"], 600) << doubled.run.output;
    EXPECT_EQ(doubled.summary["money"], 700);
    EXPECT_THAT(doubled.run.output, ::testing::HasSubstr("doubled reward: 600"));
}

TEST(CareerRun, ARunThatCannotPressStartFailsSayingWhatIsInTheWay) {
    TempDir dir;
    // Nobody answers the age question, which stays over everything.
    GameRun r = RunGame("run --quiet --career 0 --data-dir " + dir.path().string());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // The pattern accepts any name for what the tap landed on, but it must name something, and the
    // hint must say which option answers the question.
    EXPECT_THAT(r.output,
                ::testing::ContainsRegex("career: the start button took no tap \\(the tap landed on [^)]+\\); "
                                         "the age question is still open: answer it with --age-answer yes "
                                         "or no; stopping"));
}

// Each bad command line must be turned down with exit code 2 and a message that begins with the
// option at fault. The id 99 has to stay unused by the tracks for the first case to hold.
TEST(CareerRun, BadRequestsAreRefusedWithAClearMessage) {
    TempDir dir;
    // With a limit of one frame, a request accepted by mistake ends at once instead of driving a
    // whole track.
    std::string data = " --frames 1 --data-dir " + dir.path().string();
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c : {
             Case{"--career 99", "--career: there is no track with id 99"},
             Case{"--dawdle 5", "--dawdle belongs to a career run"},
             Case{"--career 0 --dawdle -1", "--dawdle: the seconds to wait must be a number, not negative"},
             Case{"--career 0 --take-extension -2", "--take-extension: the number of extensions must not be negative"},
         }) {
        SCOPED_TRACE(c.args);
        GameRun r = RunGame(std::string("run ") + c.args + data);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_THAT(r.output, ::testing::HasSubstr(c.message));
    }
    // Two ways of choosing the tracks exclude each other; only a non-zero exit is required here,
    // not a particular code or text.
    EXPECT_NE(RunGame("run --career 0 --career-all" + data).exitCode, 0);
}

// Follows one profile as it opens up: track 5 is refused at first, finishing track 0 opens track
// 1, and track 2 stays shut because track 1 is not finished.
TEST(CareerRun, ALockedTrackIsRefusedAsTheCareerListWouldUntilTheOneBeforeIsFinished) {
    TempDir dir;
    // Points at the same dir/data that RunCareer uses, so the direct launches and the career runs
    // below see one profile.
    std::string data = " --quiet --age-answer yes --data-dir " + (dir / "data").string();
    GameRun locked = RunGame("run --career 5 --frames 1" + data);
    EXPECT_EQ(locked.exitCode, 2) << locked.output;
    // The name comes from the resource files, so renaming track 5 does not break the test.
    EXPECT_THAT(locked.output,
                ::testing::HasSubstr("--career 5: track 5 \"" + Tracks()["5"]["TrackName"].get<std::string>() +
                                     "\" is locked: the career opens it once track 4 is finished\n"));
    // The refusal must be the entire output, so a single line break is allowed.
    EXPECT_EQ(std::count(locked.output.begin(), locked.output.end(), '\n'), 1) << "one line";
    EXPECT_THAT(RunGame("profile show --data-dir " + (dir / "data").string()).output,
                ::testing::Not(::testing::HasSubstr("finished")))
        << "nothing paid, nothing opened";

    Career first = RunCareer(dir, "first", "--career 0");
    ASSERT_EQ(first.summary["tracks"][0]["result"], "finished") << first.run.output;
    // Checked between the two drives, since finishing track 1 below would open track 2.
    EXPECT_EQ(RunGame("run --career 2 --frames 1" + data).exitCode, 2) << "track 1 is not finished yet";
    Career next = RunCareer(dir, "next", "--career 1");
    EXPECT_EQ(next.summary["tracks"][0]["id"], 1) << "open once track 0 is finished";
    EXPECT_EQ(next.summary["tracks"][0]["result"], "finished");
    // Track 0 is open by now, so the refusal can only come from combining a career run with a free
    // ride.
    EXPECT_NE(RunGame("run --career 0 --free-ride 0" + data).exitCode, 0);
}

}  // namespace
}  // namespace cd::test
