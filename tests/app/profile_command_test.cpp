/*
 * Checks the `profile` command: path, show, reset, export and import. Most tests call the command
 * inside this process with its output captured, and a few start the real binary where another
 * user, a crash or the true command line matters. They share one pattern: fill a preferences store
 * in a temporary folder, run the command, then open the file again or compare bytes. What they
 * guard above all is that reading commands leave the folder alone, and that a refused or failed
 * write changes nothing. Stores made here must be flushed and closed before the command runs,
 * which the Store helper sees to.
 */
#include "app/profile_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/app_paths.h"
#include "platform/core/log.h"
#include "platform/io/base64.h"
#include "platform/io/folder_lock.h"
#include "platform/io/preferences_store.h"
#include "race/ghost_file.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using ::testing::HasSubstr;

// What a run in this process gave. The exit code stays 0 unless the command line library throws,
// which is how both a wrong argument and a failed command arrive.
struct Result {
    int exitCode = 0;
    std::string out;
    std::string err;
};

// Runs `citydrive profile ...` in this process, as main would.
Result Profile(std::vector<std::string> args) {
    // Builds the app anew for each call, so that options parsed in one run do not linger in the
    // next.
    CLI::App app;
    app.require_subcommand(1);
    app::AddProfileCommand(app);
    args.insert(args.begin(), "profile");
    // CLI11 takes a vector of arguments last one first, so {"show", "--raw"} is passed as
    // {"--raw", "show", "profile"}.
    std::reverse(args.begin(), args.end());
    std::ostringstream out, err;
    // The command writes to the global streams, so their buffers are swapped for the time of the
    // call. From here until they are put back, nothing reaches the real output.
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    Result r;
    try {
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        // `exit` prints the message or the help text and turns the exception into an exit code. It
        // has to run while the streams are still redirected, or the message would be missing from
        // `err`.
        r.exitCode = app.exit(e);
    }
    // The old buffers go back before the function returns: the string streams are local, and
    // std::cout would otherwise point at a destroyed buffer.
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The base for tests on one temporary data folder. Helpers come in two sorts: Store writes the
// preferences file behind the command's back, the argument builders add the options that point the
// command at this folder.
class ProfileCommandTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    std::filesystem::path File() const { return dir.path() / "prefs.json"; }
    // Opens the store on the file as it is, lets `fill` change it and flushes. A second call
    // therefore edits what the first one wrote, as the import test does when it deletes a single
    // key. The store is closed again on return.
    void Store(const std::function<void(PreferencesStore&)>& fill) {
        PreferencesStore store(File());
        fill(store);
        ASSERT_TRUE(store.Flush());
    }
    std::vector<std::string> Args(std::vector<std::string> a) {
        a.push_back("--data-dir");
        a.push_back(dir.path().string());
        return a;
    }
    // Showing needs the game's resources for the tracks, and these come from the fixtures, so the
    // track names and their number do not change with the shipped game.
    std::vector<std::string> ShowArgs(std::vector<std::string> a = {}) {
        a.insert(a.begin(), "show");
        a.push_back("--resources");
        a.push_back((FixturesDir() / "progress" / "resources").string());
        return Args(a);
    }

    TempDir dir;
};

// Leaves out most fields of a full profile on purpose, so that the output shows whether the
// command prints what is stored or fills in the rest.
constexpr const char* kStored = R"({"money":250,"gold":0,"currentCarId":1})";

TEST_F(ProfileCommandTest, PathIsThePreferencesFileOfTheDataFolder) {
    Result r = Profile(Args({"path"}));
    EXPECT_EQ(r.exitCode, 0);
    // The whole output is compared, so the path comes alone on one line, ready for use in a shell.
    EXPECT_EQ(r.out, app::PreferencesFile(dir.path()).string() + "\n");
}

TEST_F(ProfileCommandTest, ShowPrintsTheProfileAndTheCareerResults) {
    Store([](PreferencesStore& s) {
        s.SetString("Profile", kStored);
        s.SetInt("track_0_complete", 1);
        s.SetFloat("track_0_best_time", 62.5f);
    });
    Result r = Profile(ShowArgs());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The fields come in the order they were stored. Sorted by name, `currentCarId` would stand
    // first.
    EXPECT_THAT(r.out, HasSubstr("{\n  \"money\": 250,\n  \"gold\": 0,\n  \"currentCarId\": 1\n}\n"));
    // 62.5 seconds are shown as one minute and 2.50 seconds. With only track 0 finished, track 1
    // is open without a result and track 2 is still locked.
    EXPECT_THAT(r.out, HasSubstr("0  Track 0                  finished  best   1:02.50  open"));
    EXPECT_THAT(r.out, HasSubstr("1  Track 1                  -         best         -  open"));
    EXPECT_THAT(r.out, HasSubstr("2  Track 2                  -         best         -  locked"));

    Result raw = Profile(ShowArgs({"--raw"}));
    EXPECT_EQ(raw.exitCode, 0);
    // Here the order is by name, with `best_time` ahead of `complete`, although the test stored
    // them the other way round. Each value keeps the type it has in the file.
    EXPECT_EQ(raw.out,
              std::string(kStored) + "\n{\"track_0_best_time\":{\"float\":62.5},\"track_0_complete\":{\"int\":1}}\n")
        << "the stored profile line byte for byte, then the career results as the file holds them";
}

TEST_F(ProfileCommandTest, ShowWithNothingStored) {
    Result r = Profile(ShowArgs());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.out, HasSubstr("No profile stored in"));
    // The raw form prints nothing at all here, so a program reading it gets empty input and not a
    // sentence meant for people.
    EXPECT_EQ(Profile(ShowArgs({"--raw"})).out, "");
}

TEST_F(ProfileCommandTest, ShowOfATextThatIsNotJsonSaysSoAndFails) {
    Store([](PreferencesStore& s) { s.SetString("Profile", "{\"money\":"); });
    Result r = Profile(ShowArgs());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_THAT(r.err, HasSubstr("not JSON"));
    // The raw form still hands out the broken text exactly as stored, which is the way to rescue
    // what is left of it.
    EXPECT_EQ(Profile(ShowArgs({"--raw"})).out, "{\"money\":");
}

TEST_F(ProfileCommandTest, ResetNeedsItsConfirmationAndKeepsTheSettings) {
    // Two kinds of entries side by side: the profile and the track results, which a reset removes,
    // and the language, which it must leave.
    Store([](PreferencesStore& s) {
        s.SetString("Profile", kStored);
        s.SetInt("track_0_complete", 1);
        s.SetFloat("track_12_best_time", 30.f);  // a track the resources no longer have
        s.SetString("lang", "Russian");
    });
    Result refused = Profile(Args({"reset"}));
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_THAT(refused.err, HasSubstr("--yes"));
    // Checked in a store opened afresh from the file, so it tells what is on disk after the
    // refusal.
    EXPECT_TRUE(PreferencesStore(File()).HasKey("Profile"));

    Result r = Profile(Args({"reset", "--yes"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The 2 are tracks 0 and 12. Track 12 is not in the resources, so its entry has to be found by
    // the form of its key and not by going through the known tracks.
    EXPECT_THAT(r.out, HasSubstr("Removed the profile and 2 career result(s)"));
    PreferencesStore after(File());
    EXPECT_FALSE(after.HasKey("Profile"));
    EXPECT_FALSE(after.HasKey("track_0_complete"));
    EXPECT_FALSE(after.HasKey("track_12_best_time"));
    EXPECT_EQ(after.GetString("lang"), "Russian");

    // A second reset finds no progress left and says so, although the file still holds the
    // language.
    EXPECT_THAT(Profile(Args({"reset", "--yes"})).out, HasSubstr("Nothing to reset"));
}

// Every file in a folder with its bytes.
std::map<std::string, std::string> Contents(const std::filesystem::path& dir) {
    // A snapshot keyed by file name: comparing two of them shows a file added, removed or altered.
    // It looks at one level only, so it suits folders without subfolders.
    std::map<std::string, std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) out[e.path().filename().string()] = ReadFile(e.path());
    return out;
}

// Looking at a damaged store says so and fails, and leaves every file as it was: what reads is
// shown, nothing is set aside or cleaned up.
TEST_F(ProfileCommandTest, ShowOfADamagedStoreSaysSoAndChangesNothing) {
    struct Case {
        const char* name;
        std::string text;
        const char* said;
        bool profileShown;
    };
    // The first text is not JSON, so nothing can be saved from it. In the second, one entry has a
    // string where its type promises a float, and the profile beside it must still be shown.
    const Case cases[] = {
        {"not JSON", "money: lots", "Nothing in it can be read", false},
        {"one bad entry",
         R"({"entries":{"Profile":{"text":"{\"money\":250}"},"SoundVolume":{"float":"loud"}},"version":1})",
         R"("SoundVolume" is not a float)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(File(), c.text);
        // Looks like the temporary file of a save by another process. It is written before the
        // snapshot, so deleting it as a leftover would show as a change.
        WriteFile(dir / "prefs.json.tmp-0a1b2c3d", "a save in flight");
        const auto before = Contents(dir.path());
        Result r = Profile(ShowArgs());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr("is damaged"));
        EXPECT_THAT(r.err, HasSubstr(c.said));
        // Saying that no profile is stored would be wrong for a damaged file, as a player could
        // take it to mean that the progress is gone.
        EXPECT_THAT(r.out, ::testing::Not(HasSubstr("No profile stored")));
        if (c.profileShown) {
            EXPECT_THAT(r.out, HasSubstr("\"money\": 250"));
        }
        EXPECT_EQ(Profile(ShowArgs({"--raw"})).exitCode, 1);
        EXPECT_EQ(Contents(dir.path()), before);
    }
}

// Runs `citydrive ARGS` as a user who may not write to a folder of mode 0555: an unprivileged
// one when the tests run as root, who may write anywhere.
GameRun AsReader(const std::string& args) {
    // setpriv gives up the user, the group and the extra groups and then becomes the game, so the
    // exit code seen here is the game's. When the tests already run as an ordinary user, nothing
    // is put in front.
    return RunShell((geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                    GameBinary().string() + " " + args);
}

// A reset that cannot write says what failed, fails, and changes nothing.
TEST_F(ProfileCommandTest, ResetOnAFolderItMayNotWriteSaysWhatFailed) {
    // `store` puts the preferences file in place while the folder can still be written; `said` is
    // the part of the message that differs between the two cases.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> store;
        const char* said;
    };
    // A store that reads fails when the new file is to be saved. One that does not read fails
    // earlier, when the damaged file should be moved aside, and so has another message.
    const Case cases[] = {
        {"a readable store",
         [](const std::filesystem::path& file) {
             PreferencesStore s(file);
             s.SetString("Profile", kStored);
             ASSERT_TRUE(s.Flush());
         },
         "nothing was reset"},
        {"a store that is not JSON", [](const std::filesystem::path& file) { WriteFile(file, "money: lots"); },
         "could not be set aside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir top;
        std::filesystem::permissions(top.path(), std::filesystem::perms(0755));  // for the other user
        const auto data = top / "data";
        // Nothing here makes the `data` folder, so writing the file has to create it along with
        // it; the change of permissions below needs it to exist.
        c.store(data / "prefs.json");
        // Mode 0555 lets everyone list and read but not create, rename or delete, and those are
        // what a save needs in the folder itself.
        std::filesystem::permissions(data, std::filesystem::perms(0555));
        const auto before = Contents(data);

        GameRun r = AsReader("profile reset --yes --data-dir " + data.string());
        EXPECT_EQ(r.exitCode, 1) << r.output;
        // Counting line ends makes sure that one failure gives one message and not a second one
        // from a later stage.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.said));
        EXPECT_THAT(r.output, HasSubstr("Permission denied"));
        EXPECT_THAT(r.output, ::testing::Not(HasSubstr("Nothing to reset")));
        // Write permission comes back before the test ends, since the temporary folder cannot be
        // cleared by an ordinary user while its subfolder is read-only.
        std::filesystem::permissions(data, std::filesystem::perms(0755));
        EXPECT_EQ(Contents(data), before);
    }
}

// A reset writes, so it takes the data folder's lock like a run; showing reads without it.
TEST_F(ProfileCommandTest, AFolderInUseIsShownButNotReset) {
    Store([](PreferencesStore& s) { s.SetString("Profile", kStored); });
    std::string error;
    // The test holds the lock itself, in the part of the running game, until `lock` goes out of
    // scope at the end of the test.
    auto lock = FolderLock::TryLock(dir.path(), error);
    ASSERT_TRUE(lock) << error;
    Result shown = Profile(ShowArgs());
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("\"money\": 250"));
    // `--yes` is given, so the missing confirmation cannot be the reason for the refusal; the
    // message must speak of the folder being in use.
    Result reset = Profile(Args({"reset", "--yes"}));
    EXPECT_EQ(reset.exitCode, 1);
    EXPECT_THAT(reset.err, HasSubstr("in use"));
    EXPECT_TRUE(PreferencesStore(File()).HasKey("Profile"));
}

// Profile puts in the word `profile` by itself, so this is the command with nothing after it.
TEST_F(ProfileCommandTest, ASubcommandIsRequired) { EXPECT_NE(Profile({}).exitCode, 0); }

// Adds export and import to the fixture. Both get the same resources, since the document is
// checked against the cars, cities and tracks that exist there.
class ProgressFileTest : public ProfileCommandTest {
protected:
    std::vector<std::string> WithResources(std::vector<std::string> a) {
        a.push_back("--resources");
        a.push_back((FixturesDir() / "progress" / "resources").string());
        return Args(a);
    }
    Result Export(const std::filesystem::path& to) { return Profile(WithResources({"export", to.string()})); }
    Result Import(const std::filesystem::path& from) { return Profile(WithResources({"import", from.string()})); }
    // The copies import makes of the store it replaces, found by the start of their names: rfind
    // with position 0 matches only at the beginning. The order is whatever the file system gives,
    // so check the number before using an index.
    std::vector<std::filesystem::path> Backups() const {
        std::vector<std::filesystem::path> out;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("prefs.json.before-import-", 0) == 0) out.push_back(e.path());
        return out;
    }
};

// Cars 1 and 2 and city 1 with progress of every kind; the ids are those of the progress fixtures.
constexpr const char* kRich =
    R"({"money":4321,"gold":2,"currentCarId":1,"currentCityId":1,"cityStorage":{"internalDict":{"keys":[0,1],)"
    R"("values":[{"id":0,"isAvailable":false,"rewardsWatched":0,"rewardsTimer":{"startTime":{"str":""}},)"
    R"("mapCollected":[true,false],"camsCollected":[],"carCollected":[],"moneyCollected":[]},)"
    R"({"id":1,"isAvailable":true,"rewardsWatched":3,"rewardsTimer":{"startTime":{"str":"03/10/2024 12:00:00"}},)"
    R"("mapCollected":[],"camsCollected":[true,false,true],"carCollected":[],"moneyCollected":[false,false,false,true]}]},)"
    R"("totalCamCollected":2,"totalMapCollected":1,"totalCarCollected":0,"totalMoneyCollected":1},)"
    R"("carStorage":{"internalDict":{"keys":[1,2],"values":[{"id":1,"isAvailable":true,"rewardsWatched":1,)"
    R"("rewardsTimer":{"startTime":{"str":""}},"engineLevel":2,"gearsLevel":1,"suspensionLevel":3,"colorId":0},)"
    R"({"id":2,"isAvailable":false,"rewardsWatched":0,"rewardsTimer":{"startTime":{"str":""}},"engineLevel":0,)"
    R"("gearsLevel":0,"suspensionLevel":0,"colorId":-1}]}}})";

TEST_F(ProgressFileTest, ExportThenImportGivesBackTheProgressAndKeepsTheStoreItReplaced) {
    Store([](PreferencesStore& s) {
        s.SetString("Profile", kRich);
        s.SetInt("track_0_complete", 1);
        // 61.3 has no exact float. Widened to double for the document it reads 61.29999923706055,
        // and narrowing that gives the same float again, which is why the comparison after the
        // import can be exact.
        s.SetFloat("track_0_best_time", 61.3f);
        s.SetFloat("track_2_best_time", 95.25f);
        s.SetInt("track_12_complete", 1);  // a track the game no longer has
        s.SetString("lang", "Russian");
    });
    auto file = dir / "progress.json";
    Result exported = Export(file);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Results are counted by track and not by key: track 0 has two keys and track 2 one, which
    // makes 2. Track 12 is counted apart.
    EXPECT_THAT(exported.out, HasSubstr("Exported the profile and 2 career result(s)"));
    EXPECT_THAT(exported.out, HasSubstr("Left out 1 result(s) of tracks the game no longer has"));
    auto doc = nlohmann::json::parse(ReadFile(file));
    EXPECT_EQ(doc["format"], "citydrive-progress");
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["profile"], nlohmann::json::parse(kRich));
    // Track 2 has a time but no `complete` entry, and the document leaves the field out instead of
    // writing a 0 that was not stored.
    EXPECT_EQ(doc["tracks"], nlohmann::json::parse(R"([{"id":0,"complete":1,"bestTime":61.29999923706055},)"
                                                   R"({"id":2,"bestTime":95.25}])"));

    // Another player's progress in its place, then the document back.
    Store([](PreferencesStore& s) {
        // Three changes that import has to undo in different ways: a value to overwrite, a deleted
        // key to bring back, and a result for track 1 that the document does not have and that
        // must go.
        s.SetString("Profile", R"({"money":7})");
        s.DeleteKey("track_0_best_time");
        s.SetInt("track_1_complete", 1);
    });
    // The bytes of the store just before the import, which the one backup must match exactly.
    const std::string replaced = ReadFile(File());
    Result imported = Import(file);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_THAT(imported.out, HasSubstr("Imported the profile and 2 career result(s)"));
    PreferencesStore after(File());
    // Equal as text and not only as JSON, so the order of the fields and the compact form survive
    // the trip through the document.
    EXPECT_EQ(after.GetString("Profile"), kRich);
    EXPECT_EQ(after.GetInt("track_0_complete"), 1);
    EXPECT_EQ(after.GetFloat("track_0_best_time"), 61.3f);
    EXPECT_EQ(after.GetFloat("track_2_best_time"), 95.25f);
    EXPECT_FALSE(after.HasKey("track_1_complete")) << "the progress is replaced, not merged";
    EXPECT_FALSE(after.HasKey("track_12_complete"));
    EXPECT_EQ(after.GetString("lang"), "Russian") << "settings are not progress";
    auto backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadFile(backups[0]), replaced);
    EXPECT_THAT(imported.out, HasSubstr("The previous store is kept as " + backups[0].string()));

    // And round again: the same document.
    auto again = dir / "again.json";
    ASSERT_EQ(Export(again).exitCode, 0);
    // The second export has to be byte for byte the first, although track 12 is gone by now: it
    // was left out of the first as well.
    EXPECT_EQ(ReadFile(again), ReadFile(file));
}

TEST_F(ProgressFileTest, ADocumentWithABadFieldIsRefusedByNameAndChangesNothing) {
    Store([](PreferencesStore& s) {
        s.SetString("Profile", kRich);
        s.SetInt("track_0_complete", 1);
    });
    auto file = dir / "progress.json";
    ASSERT_EQ(Export(file).exitCode, 0);
    // One valid document is the base for the cases. Each of them changes a single place, so the
    // refusal can only come from that change.
    const auto good = nlohmann::json::parse(ReadFile(file));
    const std::string before = ReadFile(File());

    using J = nlohmann::json;
    struct Case {
        std::string pointer;  // where the document is changed; "" writes `text` as the whole file
        J value;
        std::string names;  // the message names this
        std::string text = "";
    };
    const std::string cities = "/profile/cityStorage/internalDict", cars = "/profile/carStorage/internalDict";
    // The expected messages give the path to the field, and most also the value and the range.
    // Some limits depend on the record: car 1 takes engine levels up to 2 while car 2 takes only
    // 0, so the same field has two ranges. 2147483648 is one more than a 32-bit int can hold.
    const Case cases[] = {
        {"", nullptr, "is not JSON", "{\"format\":"},
        {"", nullptr, "document: expected an object", "[1]"},
        {"/format", "some-other-game", "format: expected \"citydrive-progress\""},
        {"/version", 2, "version: 2 is out of range (1 to 1)"},
        {"/extra", 1, "extra: no such field"},
        {"/profile", "none", "profile: expected an object"},
        {"/profile/money", "lots", "profile.money: expected a whole number"},
        {"/profile/money", -5, "profile.money: -5 is out of range"},
        {"/profile/money", 2147483648LL, "profile.money: 2147483648 is out of range"},
        {"/profile/gold", 1.5, "profile.gold: expected a whole number"},
        {"/profile/currentCarId", 9, "profile.currentCarId: the game has no car 9"},
        {"/profile/currentCityId", -1, "profile.currentCityId: the game has no city -1"},
        {"/profile/vipLevel", 3, "profile.vipLevel: no such field"},
        {cities + "/keys/1", 7, "internalDict.values[1].id: 1 is not its key 7"},
        {cities + "/keys/1", 0, "internalDict.keys[1]: city 0 is listed twice"},
        {cities + "/keys/1", "one", "internalDict.keys[1]: expected a whole number"},
        {cities + "/values", J::array(), "internalDict.values: 0 records for 2 keys"},
        {cities + "/values/1", nullptr, "internalDict.values[1]: expected an object"},
        {cities + "/values/1/id", 0, "values[1].id: 0 is not its key 1"},
        {cities + "/values/0/mapCollected/1", 1, "values[0].mapCollected[1]: expected true or false"},
        {cities + "/values/1/rewardsWatched", -1, "values[1].rewardsWatched: -1 is out of range"},
        {cities + "/values/1/rewardsTimer/startTime/str", "yesterday",
         "values[1].rewardsTimer.startTime.str: \"yesterday\" is not a date and time"},
        {cities + "/values/1/secret", true, "values[1].secret: no such field"},
        {"/profile/cityStorage/totalMapCollected", -1, "totalMapCollected: -1 is out of range"},
        {cars + "/values/0/engineLevel", 3, "values[0].engineLevel: 3 is out of range (0 to 2)"},
        {cars + "/values/0/suspensionLevel", 4, "values[0].suspensionLevel: 4 is out of range (0 to 3)"},
        {cars + "/values/0/colorId", 3, "values[0].colorId: 3 is out of range (-1 to 2)"},
        {cars + "/values/1/engineLevel", 1, "values[1].engineLevel: 1 is out of range (0 to 0)"},
        {cars + "/keys", J::array({1, 2, 3}), "internalDict.values: 2 records for 3 keys"},
        {"/tracks", J::object(), "tracks: expected a list"},
        {"/tracks/0/id", 9, "tracks[0].id: the game has no track 9"},
        {"/tracks/0/complete", 2, "tracks[0].complete: 2 is out of range (0 to 1)"},
        {"/tracks/0/bestTime", -1, "tracks[0].bestTime: expected a number of seconds"},
        {"/tracks/0/bestTime", "fast", "tracks[0].bestTime: expected a number of seconds"},
        {"/tracks/1", J{{"id", 0}}, "tracks[1].id: track 0 is listed twice"},
        {"/tracks/1", J{{"complete", 1}}, "tracks[1].id: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer + " " + c.names);
        std::string text = c.text;
        if (c.pointer.size()) {
            // A copy for each case, so that the changes do not add up.
            J doc = good;
            // Writing through a JSON pointer adds what is not there yet. That is how `/extra`
            // becomes a new field and `/tracks/1` a second entry in a list that has one.
            doc[J::json_pointer(c.pointer)] = c.value;
            text = doc.dump();
        }
        auto bad = dir / "bad.json";
        WriteFile(bad, text);
        Result r = Import(bad);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr(c.names));
        EXPECT_THAT(r.err, HasSubstr("Nothing was changed"));
        // Unchanged bytes and no backup together mean that the document was checked in full before
        // the store was touched.
        EXPECT_EQ(ReadFile(File()), before);
        EXPECT_TRUE(Backups().empty());
    }
    // The document itself goes in.
    EXPECT_EQ(Import(file).exitCode, 0);
}

// What the game's own reader takes, import takes and keeps as the game would: a city's flags from
// before it gained pick-ups, the records of a city and a car the resources no longer have, a field
// it does not know or one left out. Export
// then import, through the command line, gives back the same stored profile.
TEST_F(ProgressFileTest, OldAndForeignShapesTheGameReadsRoundTrip) {
    // `profile` is built up into what the game should hold after the import, while `damaged`,
    // split off from it below, is what goes into the store.
    auto profile = nlohmann::json::parse(kRich);
    auto& cities = profile["cityStorage"]["internalDict"];
    cities["values"][1]["moneyCollected"] = nlohmann::json::array({true});  // city 1 has 4 pick-ups now
    cities["keys"].push_back(7);                                            // a city of another version of the game
    // Copied after the list of city 1 was shortened, so city 7 has the short list too. The id in
    // the record must follow the new key, as a record that disagrees with its key is refused.
    auto city7 = cities["values"][1];
    city7["id"] = 7;
    cities["values"].push_back(city7);
    auto& cars = profile["carStorage"]["internalDict"];
    cars["keys"].push_back(9);
    auto car9 = cars["values"][0];
    car9["id"] = 9;
    car9["engineLevel"] = 5;  // beyond any of today's cars: no price list to hold it to
    cars["values"].push_back(car9);
    // Damage the reader takes in its stride: a field it does not know (dropped), one left out
    // (its default).
    auto damaged = profile;
    damaged["vipLevel"] = 3;
    damaged.erase("gold");
    profile["gold"] = 0;
    const std::string stored = damaged.dump();
    Store([&](PreferencesStore& s) {
        s.SetString("Profile", stored);
        s.SetInt("track_0_complete", 1);
    });
    const std::string args =
        " --data-dir " + dir.path().string() + " --resources " + (FixturesDir() / "progress" / "resources").string();
    auto file = dir / "progress.json";
    GameRun exported = RunGame("profile export " + file.string() + args);
    ASSERT_EQ(exported.exitCode, 0) << exported.output;
    // Another profile takes its place first. Without this the last check could pass on the entry
    // that was there all along.
    Store([](PreferencesStore& s) { s.SetString("Profile", R"({"money":7})"); });
    GameRun imported = RunGame("profile import " + file.string() + args);
    EXPECT_EQ(imported.exitCode, 0) << imported.output;
    PreferencesStore after(File());
    // Compared as parsed JSON, since the order of the fields may differ. The extra city, the extra
    // car and its engine level of 5 must all have come through.
    EXPECT_EQ(nlohmann::json::parse(after.GetString("Profile")), profile) << "kept as the game keeps it";
    EXPECT_EQ(after.GetInt("track_0_complete"), 1);
}

// Documents built to hurt, through the command line: nested far deeper than any the game writes,
// or with a key given twice (which the parser would take the last of, silently: a second
// "tracks" list wiping the results). Each is refused naming where, and changes nothing.
TEST_F(ProgressFileTest, ADeepOrDuplicateKeyedDocumentIsRefusedByTheCommandNamingWhere) {
    Store([](PreferencesStore& s) {
        s.SetString("Profile", kRich);
        s.SetInt("track_0_complete", 1);
    });
    auto file = dir / "progress.json";
    ASSERT_EQ(Export(file).exitCode, 0);
    // Parsed and written again without blanks, so that the search texts below match whatever
    // layout export uses.
    const std::string good = nlohmann::json::parse(ReadFile(file)).dump();
    const std::string before = ReadFile(File());
    // Edits the document as text, because a parsed JSON object cannot hold the same key twice. It
    // replaces the first match only. The keys are sorted here, so the first `"engineLevel":2` is
    // that of car 1, in values[0].
    auto replaced = [&](const std::string& what, const std::string& with) {
        size_t at = good.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return good.substr(0, at) + with + good.substr(at + what.size());
    };
    struct Case {
        std::string what;
        std::string text;
        std::string names;
    };
    // The limit is 32 levels. 40 lists are past it wherever they stand, and placed inside `money`
    // they show that the message names the spot and not just the document. 100,000 would be too
    // many for a reader that calls itself once a level.
    const Case cases[] = {
        {"100,000 lists deep", std::string(100000, '[') + std::string(100000, ']'),
         "document: nested deeper than 32 levels"},
        {"deep inside the profile",
         replaced("\"money\":4321", "\"money\":" + std::string(40, '[') + std::string(40, ']')), "profile.money"},
        {"money twice", replaced("\"money\":4321", "\"money\":4321,\"money\":99999"),
         "profile.money: the key is given twice"},
        {"a second tracks list", replaced("\"tracks\":[", "\"tracks\":[],\"tracks\":["),
         "tracks: the key is given twice"},
        {"a record's field twice", replaced("\"engineLevel\":2", "\"engineLevel\":2,\"engineLevel\":0"),
         "profile.carStorage.internalDict.values[0].engineLevel: the key is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bad = dir / "bad.json";
        WriteFile(bad, c.text);
        // Run as a process of its own, so a crash on a deep document gives a failed exit code and
        // does not take the tests down with it.
        GameRun r = RunGame("profile import " + bad.string() + " --data-dir " + dir.path().string() + " --resources " +
                            (FixturesDir() / "progress" / "resources").string());
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.names));
        EXPECT_THAT(r.output, HasSubstr("Nothing was changed"));
        EXPECT_EQ(ReadFile(File()), before);
        EXPECT_TRUE(Backups().empty());
    }
}

// Exporting only reads, as showing does: it works while the game runs, takes what still reads from
// a damaged store and changes nothing. Importing writes, so it waits for a folder in use.
TEST_F(ProgressFileTest, ExportOnlyReadsAndImportTakesTheFoldersLock) {
    Store([](PreferencesStore& s) { s.SetString("Profile", kRich); });
    auto file = dir / "progress.json";
    {
        // The lock lasts to the end of this block; the damaged store after it is tested with the
        // folder free.
        std::string error;
        auto lock = FolderLock::TryLock(dir.path(), error);
        ASSERT_TRUE(lock) << error;
        // Export succeeds under the lock even though its output file lies in the same folder,
        // because it only reads the store.
        EXPECT_EQ(Export(file).exitCode, 0);
        const std::string before = ReadFile(File());
        Result r = Import(file);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr("in use"));
        EXPECT_THAT(r.err, HasSubstr("Nothing was changed"));
        EXPECT_EQ(ReadFile(File()), before);
        EXPECT_TRUE(Backups().empty());
    }
    WriteFile(File(),
              R"({"entries":{"Profile":{"text":"{\"money\":250}"},"SoundVolume":{"float":"loud"}},"version":1})");
    const auto before = Contents(dir.path());
    Result r = Export(file);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Export warns about the bad entry and still exits with 0, whereas showing the same kind of
    // store exits with 1: the profile it was asked for could be read.
    EXPECT_THAT(r.err, HasSubstr(R"("SoundVolume" is not a float)"));
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file))["profile"]["money"], 250);
    auto after = Contents(dir.path());
    // The document was written into this very folder, so it is the one file that may differ and is
    // taken out of both snapshots.
    after.erase("progress.json");
    auto expected = before;
    expected.erase("progress.json");
    EXPECT_EQ(after, expected) << "nothing set aside, nothing written";
}

TEST_F(ProgressFileTest, ADamagedStoredProfileOrAMissingFileIsNotExportedOrImported) {
    Store([](PreferencesStore& s) { s.SetString("Profile", "{\"money\":"); });
    Result r = Export(dir / "out.json");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("Not exporting: the stored profile does not read"));
    // The refusal comes before the output is created, so no empty or half-written document is left
    // that might be taken for a backup.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.json"));

    Result missing = Import(dir / "nothing-here.json");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.err, HasSubstr("cannot open '" + (dir / "nothing-here.json").string() + "'"));
    // The failed import left even the unreadable text in place; it was not cleared or replaced by
    // an empty profile.
    EXPECT_EQ(PreferencesStore(File()).GetString("Profile"), "{\"money\":");
}

// A track's ghost file whose gates come at `first`, `first` + 1, ...
std::string GhostFileOf(int track, float first) {
    // A small but complete run: three gates a second apart, three poses, and an end at the last
    // gate. With `first` = 4 the gates come at 4, 5 and 6 and the run ends at 6. Encoded by the
    // game's own writer, so the bytes are those of a real ghost file.
    Game::GhostRun run;
    run.trackId = track;
    run.gateTimes = {first, first + 1, first + 2};
    run.poses.resize(3);
    run.endSeconds = first + 2;
    return Game::GhostFile::Encode(run);
}

TEST_F(ProgressFileTest, TheGhostsGoOutAndComeBackWithTheProgressAndTheReplacedOnesAreKept) {
    Store([](PreferencesStore& s) {
        s.SetString("Profile", kRich);
        s.SetInt("track_0_complete", 1);
        // Fits the ghost written below, whose run starts its gates at 4 and ends at 6; likewise 8
        // for track 2, whose gates begin at 6.
        s.SetFloat("track_0_best_time", 6.0f);
        s.SetInt("track_2_complete", 1);
        s.SetFloat("track_2_best_time", 8.0f);
    });
    const auto ghosts = dir / "ghosts";
    std::filesystem::create_directories(ghosts);
    const std::string ghost0 = GhostFileOf(0, 4.0f), ghost2 = GhostFileOf(2, 6.0f);
    WriteFile(ghosts / "track_0.ghost", ghost0);
    WriteFile(ghosts / "track_2.ghost", ghost2);
    // Starts like a ghost file but breaks off. Export has to leave it out with the reason and
    // still succeed with the other two.
    WriteFile(ghosts / "track_1.ghost", "CDGH cut");
    auto file = dir / "progress.json";
    Result exported = Export(file);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_THAT(exported.out, HasSubstr("Exported 2 ghost(s) of the career tracks."));
    EXPECT_THAT(exported.out, HasSubstr("Left out the ghost of track 1 (" + (ghosts / "track_1.ghost").string() +
                                        "): too short for a ghost"));
    auto doc = nlohmann::json::parse(ReadFile(file));
    ASSERT_EQ(doc["ghosts"].size(), 2u);
    EXPECT_EQ(doc["ghosts"][0]["id"], 0);
    // Base64 carries the file's bytes through JSON unchanged, so the decoded text must equal the
    // whole file.
    EXPECT_EQ(Base64Decode(doc["ghosts"][0]["ghost"].get<std::string>()), ghost0);
    EXPECT_EQ(doc["ghosts"][1]["id"], 2);
    EXPECT_EQ(Base64Decode(doc["ghosts"][1]["ghost"].get<std::string>()), ghost2);

    // Other ghosts in their place; the document brings its own back.
    const std::string other0 = GhostFileOf(0, 3.0f);
    // Three situations for the import: a different ghost for track 0, none for track 2, and the
    // cut one still there for track 1, which the document does not have.
    WriteFile(ghosts / "track_0.ghost", other0);
    std::filesystem::remove(ghosts / "track_2.ghost");
    Result imported = Import(file);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_THAT(imported.out, HasSubstr("Imported 2 ghost(s) of the career tracks into " + ghosts.string()));
    EXPECT_EQ(ReadFile(ghosts / "track_0.ghost"), ghost0);
    EXPECT_EQ(ReadFile(ghosts / "track_2.ghost"), ghost2);
    EXPECT_FALSE(std::filesystem::exists(ghosts / "track_1.ghost")) << "replaced, not merged";
    std::vector<std::string> aside;
    // Two kinds of names can turn up beside `ghosts`: `ghosts.import-` for a folder still being
    // filled, which must be gone by now, and `ghosts.before-import-` for the old folder set aside,
    // of which there must be exactly one.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("ghosts.import-"), std::string::npos) << "nothing left half done";
        if (name.rfind("ghosts.before-import-", 0) == 0) aside.push_back(name);
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_THAT(imported.out, HasSubstr("The previous ghosts are kept in " + (dir / aside[0]).string()));
    // The old ghost itself is in the folder set aside, so the player can bring it back by hand.
    EXPECT_EQ(ReadFile(dir / aside[0] / "track_0.ghost"), other0);

    // A document whose ghost is not one of the game's is refused whole.
    auto tree = [&] {
        // Goes into subfolders, unlike Contents, because the ghosts and the ones set aside lie one
        // level down. Keyed by full path, as the same file name occurs in both.
        std::map<std::string, std::string> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file()) out[e.path().string()] = ReadFile(e.path());
        return out;
    };
    const auto before = tree();
    const std::string wrongTrack = Base64Encode(ghost0);
    std::string flipped = ghost0;
    // Turns over a single bit in the middle of the data. The length and the start of the file stay
    // right, so only the checksum can tell.
    flipped[30] = static_cast<char>(flipped[30] ^ 4);
    using J = nlohmann::json;
    struct Case {
        J ghost;
        const char* names;
    };
    // Each ghost fails for one reason: the encoding, the contents, the track it belongs to, the
    // range of its times, or the fields around it. 3e38 is still a finite float, as the largest is
    // about 3.4e38, so that case tests the limit of the race clock and not a broken number.
    const Case cases[] = {
        {J{{"id", 0}, {"ghost", "not*base64"}}, "ghosts[0].ghost: not base64"},
        {J{{"id", 0}, {"ghost", Base64Encode(flipped)}}, "ghosts[0].ghost: damaged: its checksum differs"},
        {J{{"id", 0}, {"ghost", Base64Encode("{}")}}, "ghosts[0].ghost: not a ghost file"},
        {J{{"id", 2}, {"ghost", wrongTrack}}, "ghosts[0].ghost: the ghost of track 0, not of track 2"},
        {J{{"id", 9}, {"ghost", wrongTrack}}, "ghosts[0].id: the game has no track 9"},
        {J{{"id", 0}, {"ghost", Base64Encode(GhostFileOf(0, 3e38f))}},
         "ghosts[0].ghost: gate 1 at 3e+38 s of a race clock that runs from 0 to"},
        {J{{"id", 0}}, "ghosts[0].ghost: missing"},
        {J{{"id", 0}, {"ghost", wrongTrack}, {"car", 1}}, "ghosts[0].car: no such field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        J bad = doc;
        // The list is replaced by the one bad ghost while the profile and the tracks stay valid.
        // The store must still not change, so a bad ghost holds back the whole document.
        bad["ghosts"] = J::array({c.ghost});
        WriteFile(dir / "bad.json", bad.dump());
        Result r = Import(dir / "bad.json");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr(c.names));
        EXPECT_THAT(r.err, HasSubstr("Nothing was changed"));
        // The test's own file goes away before the comparison, since the snapshot was taken
        // without it.
        std::filesystem::remove(dir / "bad.json");
        EXPECT_EQ(tree(), before);
    }
}

}  // namespace
}  // namespace cd::test
