/*
 * Loads key and value settings from a JSON file and reads them back through typed getters that
 * take a default. An override wins over the file, and the file wins over the default; a value of
 * the wrong type counts as absent and is logged. Loaded values and overrides are static state of
 * one run, so the fixture resets them around each test. A failed load also discards what an
 * earlier load had read.
 */
#include "platform/services/remote_settings.h"

#include <gtest/gtest.h>

#include "platform/core/app_static.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "support/test_support.h"

namespace cd {
namespace {

class RemoteSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        AppStatics::ResetAll();
    }
    void TearDown() override { AppStatics::ResetAll(); }

    // Writes over the same file each time, so a test can load several texts in turn; the result is
    // that of Load.
    bool LoadText(const std::string& text) {
        test::WriteFile(dir / "remote_settings.json", text);
        return RemoteSettings::Load(dir / "remote_settings.json");
    }

    test::TempDir dir;
};

TEST_F(RemoteSettingsTest, ReadsValuesByKeyWithDefaultsForAbsentKeys) {
    // Numbers cross over where nothing is lost: 30.0 is read as the int 30, and the integer 45 as
    // a float. The defaults passed below differ from the stored values, so a default cannot pass
    // for a value.
    ASSERT_TRUE(LoadText(R"({"ads_show_global": true, "ads_start_delay": 12.5, "count": 7, "whole": 30.0,
                            "delay_int": 45, "name": "spring"})"));
    EXPECT_TRUE(RemoteSettings::GetBool("ads_show_global", false));
    EXPECT_FLOAT_EQ(RemoteSettings::GetFloat("ads_start_delay", 30), 12.5f);
    EXPECT_FLOAT_EQ(RemoteSettings::GetFloat("delay_int", 30), 45.0f);
    EXPECT_EQ(RemoteSettings::GetInt("count", 0), 7);
    EXPECT_EQ(RemoteSettings::GetInt("whole", 0), 30);
    EXPECT_EQ(RemoteSettings::GetString("name", ""), "spring");
    EXPECT_FALSE(RemoteSettings::GetBool("missing", false));
    EXPECT_TRUE(RemoteSettings::GetBool("missing", true));
    EXPECT_FLOAT_EQ(RemoteSettings::GetFloat("missing", 30), 30.0f);
}

TEST_F(RemoteSettingsTest, WrongTypesGiveTheDefaultAndAWarning) {
    // The int cases fail for different reasons: 7.5 has a fraction, 3e10 is above 2147483647,
    // -2147483649 is one below the smallest int, and 4294967296 is 2^32, which would wrap to 0 in
    // 32 bits. 1e300 does not fit a float, whose largest value is about 3.4e38.
    ASSERT_TRUE(LoadText(R"({"flag_number": 1, "flag_text": "true", "int_fraction": 7.5, "int_big": 3e10,
                            "int_negative_big": -2147483649, "int_unsigned_big": 4294967296,
                            "float_text": "30", "float_huge": 1e300, "null": null, "list": [1], "name": 5})"));
    LogCapture capture;
    EXPECT_TRUE(RemoteSettings::GetBool("flag_number", true));
    EXPECT_FALSE(RemoteSettings::GetBool("flag_text", false));
    EXPECT_EQ(RemoteSettings::GetInt("int_fraction", -1), -1);
    EXPECT_EQ(RemoteSettings::GetInt("int_big", -1), -1);
    EXPECT_EQ(RemoteSettings::GetInt("int_negative_big", -1), -1);
    EXPECT_EQ(RemoteSettings::GetInt("int_unsigned_big", -1), -1);
    EXPECT_EQ(RemoteSettings::GetFloat("float_text", 30), 30.0f);
    EXPECT_EQ(RemoteSettings::GetFloat("float_huge", 30), 30.0f);
    EXPECT_FALSE(RemoteSettings::GetBool("null", false));
    EXPECT_EQ(RemoteSettings::GetInt("list", 3), 3);
    EXPECT_EQ(RemoteSettings::GetString("name", "x"), "x");
    // One warning for each of the eleven reads above. The count matters because a few defaults
    // equal what a lenient conversion would give, such as true for 1 or 30 for "30".
    EXPECT_EQ(capture.Count("RemoteSettings: \""), 11);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"flag_text\" is string"));
}

TEST_F(RemoteSettingsTest, AbsentOrBrokenFileMeansDefaults) {
    LogCapture capture;
    EXPECT_FALSE(RemoteSettings::Load(dir / "absent.json"));
    // An absent file is a normal case and logs no error, unlike the broken ones below.
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "RemoteSettings"));
    EXPECT_FLOAT_EQ(RemoteSettings::GetFloat("ads_start_delay", 30), 30.0f);

    for (const char* broken : {"{\"ads_show_global\": true", "[true]", "", "true", "{\"a\":1} trailing"}) {
        // Loads a good value again in each round, so that there is something for the broken text
        // to wipe out.
        ASSERT_TRUE(LoadText(R"({"ads_show_global": true})"));
        capture.Clear();
        EXPECT_FALSE(LoadText(broken)) << broken;
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "is not a JSON object")) << broken;
        // The values read before are gone too: a broken file counts as no file.
        EXPECT_FALSE(RemoteSettings::GetBool("ads_show_global", false)) << broken;
    }
}

TEST_F(RemoteSettingsTest, OverridesWinUntilClearedOrTheRunEnds) {
    ASSERT_TRUE(LoadText(R"({"ads_show_global": false, "ads_start_delay": 12})"));
    RemoteSettings::Override("ads_show_global", true);
    RemoteSettings::Override("ads_start_delay", 0.0);
    // "limit" and "name" are not in the file: an override can also supply a key the file lacks.
    RemoteSettings::Override("limit", 3);
    RemoteSettings::Override("name", "autumn");
    EXPECT_TRUE(RemoteSettings::GetBool("ads_show_global", false));
    // An override of zero is a value like any other and must not fall through to the file's 12 or
    // the default 30.
    EXPECT_EQ(RemoteSettings::GetFloat("ads_start_delay", 30), 0.0f);
    EXPECT_EQ(RemoteSettings::GetInt("limit", 0), 3);
    EXPECT_EQ(RemoteSettings::GetString("name", ""), "autumn");

    RemoteSettings::ClearOverrides();
    // The default is true here, so false can only come from the file, which is visible again once
    // the overrides are cleared.
    EXPECT_FALSE(RemoteSettings::GetBool("ads_show_global", true));
    EXPECT_EQ(RemoteSettings::GetFloat("ads_start_delay", 30), 12.0f);

    RemoteSettings::Override("ads_show_global", true);
    AppStatics::ResetAll();
    // False rules out the override, but the file also says false; the next line tells the file's
    // 12 from the default 30.
    EXPECT_FALSE(RemoteSettings::GetBool("ads_show_global", false));
    EXPECT_EQ(RemoteSettings::GetFloat("ads_start_delay", 30), 30.0f);  // the loaded file is per run too
}

TEST_F(RemoteSettingsTest, DefaultFileIsInTheDataFolder) {
    Device::SetPersistentDataPath(dir.path());
    test::WriteFile(dir / "remote_settings.json", R"({"ads_show_global": true})");
    EXPECT_TRUE(RemoteSettings::Load());
    EXPECT_TRUE(RemoteSettings::GetBool("ads_show_global", false));
}

}  // namespace
}  // namespace cd
