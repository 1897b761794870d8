#include "app/profile_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <sstream>

#include "app/app_paths.h"
#include "platform/core/log.h"
#include "platform/io/folder_lock.h"
#include "platform/io/preferences_store.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using ::testing::HasSubstr;

struct Result {
    int exitCode = 0;
    std::string out;
    std::string err;
};

// Runs `citydrive profile ...` in this process, as main would.
Result Profile(std::vector<std::string> args) {
    CLI::App app;
    app.require_subcommand(1);
    app::AddProfileCommand(app);
    args.insert(args.begin(), "profile");
    std::reverse(args.begin(), args.end());
    std::ostringstream out, err;
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    Result r;
    try {
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        r.exitCode = app.exit(e);
    }
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    r.out = out.str();
    r.err = err.str();
    return r;
}

class ProfileCommandTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    std::filesystem::path File() const { return dir.path() / "prefs.json"; }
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
    std::vector<std::string> ShowArgs(std::vector<std::string> a = {}) {
        a.insert(a.begin(), "show");
        a.push_back("--resources");
        a.push_back((FixturesDir() / "progress" / "resources").string());
        return Args(a);
    }

    TempDir dir;
};

constexpr const char* kStored = R"({"money":250,"gold":0,"currentCarId":1})";

TEST_F(ProfileCommandTest, PathIsThePreferencesFileOfTheDataFolder) {
    Result r = Profile(Args({"path"}));
    EXPECT_EQ(r.exitCode, 0);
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
    EXPECT_THAT(r.out, HasSubstr("{\n  \"money\": 250,\n  \"gold\": 0,\n  \"currentCarId\": 1\n}\n"));
    EXPECT_THAT(r.out, HasSubstr("0  Track 0                  finished  best   1:02.50  open"));
    EXPECT_THAT(r.out, HasSubstr("1  Track 1                  -         best         -  open"));
    EXPECT_THAT(r.out, HasSubstr("2  Track 2                  -         best         -  locked"));

    Result raw = Profile(ShowArgs({"--raw"}));
    EXPECT_EQ(raw.exitCode, 0);
    EXPECT_EQ(raw.out, kStored);
}

TEST_F(ProfileCommandTest, ShowWithNothingStored) {
    Result r = Profile(ShowArgs());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.out, HasSubstr("No profile stored in"));
    EXPECT_EQ(Profile(ShowArgs({"--raw"})).out, "");
}

TEST_F(ProfileCommandTest, ShowOfATextThatIsNotJsonSaysSoAndFails) {
    Store([](PreferencesStore& s) { s.SetString("Profile", "{\"money\":"); });
    Result r = Profile(ShowArgs());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_THAT(r.err, HasSubstr("not JSON"));
    EXPECT_EQ(Profile(ShowArgs({"--raw"})).out, "{\"money\":");
}

TEST_F(ProfileCommandTest, ResetNeedsItsConfirmationAndKeepsTheSettings) {
    Store([](PreferencesStore& s) {
        s.SetString("Profile", kStored);
        s.SetInt("track_0_complete", 1);
        s.SetFloat("track_12_best_time", 30.f);  // a track the resources no longer have
        s.SetString("lang", "Russian");
    });
    Result refused = Profile(Args({"reset"}));
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_THAT(refused.err, HasSubstr("--yes"));
    EXPECT_TRUE(PreferencesStore(File()).HasKey("Profile"));

    Result r = Profile(Args({"reset", "--yes"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Removed the profile and 2 career result(s)"));
    PreferencesStore after(File());
    EXPECT_FALSE(after.HasKey("Profile"));
    EXPECT_FALSE(after.HasKey("track_0_complete"));
    EXPECT_FALSE(after.HasKey("track_12_best_time"));
    EXPECT_EQ(after.GetString("lang"), "Russian");

    EXPECT_THAT(Profile(Args({"reset", "--yes"})).out, HasSubstr("Nothing to reset"));
}

// Every file in a folder with its bytes.
std::map<std::string, std::string> Contents(const std::filesystem::path& dir) {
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
    const Case cases[] = {
        {"not JSON", "money: lots", "Nothing in it can be read", false},
        {"one bad entry",
         R"({"entries":{"Profile":{"text":"{\"money\":250}"},"SoundVolume":{"float":"loud"}},"version":1})",
         R"("SoundVolume" is not a float)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(File(), c.text);
        WriteFile(dir / "prefs.json.tmp-0a1b2c3d", "a save in flight");
        const auto before = Contents(dir.path());
        Result r = Profile(ShowArgs());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr("is damaged"));
        EXPECT_THAT(r.err, HasSubstr(c.said));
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
    return RunShell((geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                    GameBinary().string() + " " + args);
}

// A reset that cannot write says what failed, fails, and changes nothing.
TEST_F(ProfileCommandTest, ResetOnAFolderItMayNotWriteSaysWhatFailed) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> store;
        const char* said;
    };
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
        c.store(data / "prefs.json");
        std::filesystem::permissions(data, std::filesystem::perms(0555));
        const auto before = Contents(data);

        GameRun r = AsReader("profile reset --yes --data-dir " + data.string());
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.said));
        EXPECT_THAT(r.output, HasSubstr("Permission denied"));
        EXPECT_THAT(r.output, ::testing::Not(HasSubstr("Nothing to reset")));
        std::filesystem::permissions(data, std::filesystem::perms(0755));
        EXPECT_EQ(Contents(data), before);
    }
}

// A reset writes, so it takes the data folder's lock like a run; showing reads without it.
TEST_F(ProfileCommandTest, AFolderInUseIsShownButNotReset) {
    Store([](PreferencesStore& s) { s.SetString("Profile", kStored); });
    std::string error;
    auto lock = FolderLock::TryLock(dir.path(), error);
    ASSERT_TRUE(lock) << error;
    Result shown = Profile(ShowArgs());
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("\"money\": 250"));
    Result reset = Profile(Args({"reset", "--yes"}));
    EXPECT_EQ(reset.exitCode, 1);
    EXPECT_THAT(reset.err, HasSubstr("in use"));
    EXPECT_TRUE(PreferencesStore(File()).HasKey("Profile"));
}

TEST_F(ProfileCommandTest, ASubcommandIsRequired) { EXPECT_NE(Profile({}).exitCode, 0); }

}  // namespace
}  // namespace cd::test
