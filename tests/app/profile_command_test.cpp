#include "app/profile_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "app/app_paths.h"
#include "platform/core/log.h"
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

TEST_F(ProfileCommandTest, ASubcommandIsRequired) { EXPECT_NE(Profile({}).exitCode, 0); }

}  // namespace
}  // namespace cd::test
