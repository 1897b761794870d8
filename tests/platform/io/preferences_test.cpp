#include "platform/io/preferences.h"

#include <gtest/gtest.h>

#include "platform/core/app_static.h"
#include "platform/core/log.h"
#include "support/test_support.h"

namespace cd {
namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppStatics::ResetAll();  // a new application run
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

TEST_F(PreferencesTest, BooleanIsTrueExactlyWhenTheStoredIntegerIsOne) {
    struct Case {
        int stored;
        bool expected;
    };
    for (auto [stored, expected] : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        Preferences::SetInt("flag", stored);
        EXPECT_EQ(Preferences::GetBool("flag", false), expected) << stored;
        EXPECT_EQ(Preferences::GetBool("flag", true), expected) << stored;
    }
    Preferences::DeleteKey("flag");
    EXPECT_FALSE(Preferences::GetBool("flag", false));
    EXPECT_TRUE(Preferences::GetBool("flag", true));
    // Not an integer: as good as absent.
    Preferences::SetString("flag", "1");
    EXPECT_FALSE(Preferences::GetBool("flag", false));
    EXPECT_TRUE(Preferences::GetBool("flag", true));

    Preferences::SetBool("flag", true);
    EXPECT_EQ(Preferences::GetInt("flag"), 1);
    Preferences::SetBool("flag", false);
    EXPECT_EQ(Preferences::GetInt("flag", 5), 0);
}

TEST_F(PreferencesTest, SaveWritesTheWholeStoreAndOnlyThen) {
    test::TempDir dir;
    const auto file = dir / "prefs.json";
    Preferences::Use(std::make_shared<PreferencesStore>(file));
    Preferences::SetString("Profile", R"({"money":200})");
    Preferences::SetBool("AgeConsent", true);
    Preferences::SetFloat("SoundVolume", 0.5f);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(Preferences::Save());

    Preferences::SetInt("lang", 30);
    {
        PreferencesStore onDisk(file);
        EXPECT_EQ(onDisk.GetString("Profile"), R"({"money":200})");
        EXPECT_EQ(onDisk.GetInt("AgeConsent"), 1);
        EXPECT_EQ(onDisk.GetFloat("SoundVolume"), 0.5f);
        EXPECT_FALSE(onDisk.HasKey("lang"));
    }
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(PreferencesStore(file).GetInt("lang"), 30);
}

TEST_F(PreferencesTest, EachRunStartsWithAFreshInMemoryStore) {
    test::TempDir dir;
    Preferences::Use(std::make_shared<PreferencesStore>(dir / "prefs.json"));
    Preferences::SetInt("x", 1);
    ASSERT_EQ(Preferences::Store().File(), dir / "prefs.json");

    AppStatics::ResetAll();
    EXPECT_TRUE(Preferences::Store().File().empty());
    EXPECT_FALSE(Preferences::HasKey("x"));
    Preferences::SetInt("y", 2);

    AppStatics::ResetAll();
    EXPECT_FALSE(Preferences::HasKey("y"));  // not the same in-memory store again
    EXPECT_TRUE(Preferences::Save());
}

}  // namespace
}  // namespace cd
