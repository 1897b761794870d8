/*
 * Checks the device settings, the language lookup, the opening of web addresses and the data
 * folders. The state behind Device is shared by the whole process and goes back to its defaults on
 * AppStatics::ResetAll(), which the fixture calls around each test. Several answers come from
 * environment variables, which the tests replace for one scope with ScopedEnv. Addresses go
 * through a filter, then into a list of opened ones, and reach an external program only when the
 * launcher has been enabled.
 */
#include "platform/device/device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/core/app_static.h"
#include "platform/core/log.h"
#include "platform/device/scoped_env.h"
#include "support/test_support.h"

namespace cd {
namespace {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        AppStatics::ResetAll();
    }
    // Resetting here as well keeps the last test's overrides from reaching tests of other fixtures
    // in the same process.
    void TearDown() override { AppStatics::ResetAll(); }
};

TEST_F(DeviceTest, SystemLanguageNamesAndNumbers) {
    EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
    EXPECT_EQ(static_cast<int>(SystemLanguage::Indonesian), 20);
    EXPECT_EQ(static_cast<int>(SystemLanguage::Russian), 30);
    EXPECT_EQ(static_cast<int>(SystemLanguage::ChineseSimplified), 40);
    EXPECT_EQ(static_cast<int>(SystemLanguage::Unknown), 42);
    EXPECT_EQ(ToString(SystemLanguage::SerboCroatian), "SerboCroatian");
    EXPECT_EQ(ToString(SystemLanguage::Vietnamese), "Vietnamese");
    // The values run from 0 to 42 without a gap, and each needs a name of its own: two values
    // sharing a name would make one of them parse back as the other. The first number past the
    // end, 43, has an empty name, and empty text does not parse.
    for (int i = 0; i <= 42; ++i) {
        auto language = static_cast<SystemLanguage>(i);
        EXPECT_EQ(ParseSystemLanguage(ToString(language)), language) << i;
    }
    EXPECT_EQ(ToString(static_cast<SystemLanguage>(43)), "");
    for (const char* bad : {"english", "ENGLISH", "", " English", "English ", "10"})
        EXPECT_FALSE(ParseSystemLanguage(bad).has_value()) << bad;
}

TEST_F(DeviceTest, SystemLanguageFromLocale) {
    using L = SystemLanguage;
    // The part before the first separator picks the language, and the rest is mostly ignored.
    // Chinese is the exception: the region or script chooses between simplified and traditional,
    // and a bare "zh" stays plain Chinese.
    const std::pair<const char*, SystemLanguage> cases[] = {
        {"ru_RU.UTF-8", L::Russian},
        {"ru", L::Russian},
        {"en_US.UTF-8", L::English},
        {"en_GB", L::English},
        {"de_DE.UTF-8@euro", L::German},
        {"pt_BR", L::Portuguese},
        {"uk_UA.UTF-8", L::Ukrainian},
        {"nb_NO", L::Norwegian},
        {"sr_RS@latin", L::SerboCroatian},
        {"zh_CN.UTF-8", L::ChineseSimplified},
        {"zh_TW", L::ChineseTraditional},
        {"zh_Hant_HK", L::ChineseTraditional},
        {"zh", L::Chinese},
        {"fr-CA", L::French},
        {"C", L::Unknown},
        {"C.UTF-8", L::Unknown},
        {"POSIX", L::Unknown},
        {"", L::Unknown},
        {"xx_YY", L::Unknown},
    };
    for (auto& [locale, language] : cases) EXPECT_EQ(SystemLanguageFromLocale(locale), language) << locale;
}

TEST_F(DeviceTest, SystemLanguageFollowsTheEnvironmentUnlessOverridden) {
    // LC_ALL wins over LC_MESSAGES, which wins over LANG. An empty value counts as not set, so the
    // empty LC_ALL lets the Russian LC_MESSAGES through.
    test::ScopedEnv env{{"LC_ALL", ""}, {"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}};
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Russian);
    {
        test::ScopedEnv all{{"LC_ALL", "de_DE.UTF-8"}};
        EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::German);
    }
    {
        // LC_ALL is empty again because the block above has ended, so with LC_MESSAGES removed
        // only LANG is left to answer.
        test::ScopedEnv lang{{"LC_MESSAGES", std::nullopt}};
        EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::English);
    }
    Device::SetSystemLanguage(SystemLanguage::French);
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::French);
    AppStatics::ResetAll();
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Russian);
    // No reset follows this change, yet the answer must change: without an override the
    // environment is looked at on each call.
    test::ScopedEnv none{{"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", std::nullopt}};
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Unknown);
}

TEST_F(DeviceTest, SettingsStartEveryRunFromTheirDefaults) {
    EXPECT_EQ(Device::Platform(), RuntimePlatform::Linux);
    EXPECT_EQ(Device::PlatformName(), "Linux");
    EXPECT_EQ(Device::Reachability(), NetworkReachability::ViaLocalAreaNetwork);
    EXPECT_FALSE(Device::IsDevelopmentBuild());
    EXPECT_EQ(Device::GetSleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_EQ(Device::TargetFrameRate(), -1);

    // Each value set here differs from its default, so the checks after ResetAll cannot pass just
    // because nothing had changed.
    Device::SetPlatform(RuntimePlatform::IOS);
    Device::SetReachability(NetworkReachability::NotReachable);
    Device::SetDevelopmentBuild(true);
    Device::SetSleepTimeout(SleepTimeout::NeverSleep);
    Device::SetTargetFrameRate(60);
    Device::SetUrlLauncherEnabled(true);
    EXPECT_EQ(Device::PlatformName(), "iOS");
    EXPECT_FALSE(Device::IsNetworkReachable());
    EXPECT_TRUE(Log::DevelopmentBuild());
    EXPECT_EQ(Device::GetSleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_EQ(Device::TargetFrameRate(), 60);
    Device::SetReachability(NetworkReachability::ViaCarrier);
    EXPECT_TRUE(Device::IsNetworkReachable());
    // A target of 0 reads back as -1, the same value as the default.
    Device::SetTargetFrameRate(0);
    EXPECT_EQ(Device::TargetFrameRate(), -1);

    AppStatics::ResetAll();
    EXPECT_EQ(Device::Platform(), RuntimePlatform::Linux);
    EXPECT_EQ(Device::Reachability(), NetworkReachability::ViaLocalAreaNetwork);
    EXPECT_FALSE(Log::DevelopmentBuild());
    EXPECT_EQ(Device::GetSleepTimeout(), SleepTimeout::SystemSetting);
    EXPECT_EQ(Device::TargetFrameRate(), -1);
    EXPECT_FALSE(Device::UrlLauncherEnabled());
}

TEST_F(DeviceTest, DevelopmentFlagIsTheLogsFlag) {
    LogCapture capture;
    Log::Dev("before");
    Device::SetDevelopmentBuild(true);
    Log::Dev("during");
    // Checked after the flag is on, so a message sent while it was off must have been dropped, not
    // held back for later.
    EXPECT_FALSE(capture.Contains("before"));
    EXPECT_TRUE(capture.Contains("during"));
}

TEST_F(DeviceTest, OpensOnlyHttpAndHttpsAddresses) {
    LogCapture capture;
    // The launcher is off after a reset, so these addresses are only recorded. The scheme is
    // matched without regard to case, and the text is kept as given.
    const std::vector<std::string> accepted = {
        "https://example.com/store?id=7&ref=menu#top",
        "HTTP://Example.com",
        "http://user@example.com:8080/",
        "https://пример.рф/",
    };
    const char* refused[] = {
        "",
        "ftp://example.com/file",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "mailto:someone@example.com",
        "httpx://example.com",
        "https:/example.com",
        "https://",
        "http:///path",
        "https://user@/path",
        "https://:443/",
        "https://exa mple.com",
        "https://example.com/\nrm -rf ~",
        "https://example.com/\t",
        " https://example.com",
        "--help https://example.com",
    };
    for (auto& url : accepted) EXPECT_TRUE(Device::OpenUrl(url)) << url;
    for (const char* url : refused) EXPECT_FALSE(Device::OpenUrl(url)) << url;
    EXPECT_EQ(Device::OpenedUrls(), accepted);
    // Every refusal logs one line, so the count equals the length of the list.
    EXPECT_EQ(capture.Count("OpenUrl: refused"), static_cast<int>(std::size(refused)));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "OpenUrl: refused \"file:///etc/passwd\""));
    EXPECT_TRUE(capture.Contains("\"https://example.com/?rm -rf ~\""));  // control characters masked in the log

    AppStatics::ResetAll();
    EXPECT_TRUE(Device::OpenedUrls().empty());
}

// A stand-in opener on the PATH that writes down the arguments it was given.
class FakeOpener {
public:
    // The script stores the number of arguments and the first argument. Each goes to a .tmp file
    // and is then renamed within the same folder, so a reader that sees the final name finds the
    // complete text.
    FakeOpener() {
        auto script = dir_ / "xdg-open";
        test::WriteFile(script, "#!/bin/sh\nprintf '%s' \"$#\" > \"" + (dir_ / "count.tmp").string() +
                                    "\"\nprintf '%s' \"$1\" > \"" + (dir_ / "arg.tmp").string() + "\"\nmv \"" +
                                    (dir_ / "count.tmp").string() + "\" \"" + (dir_ / "count").string() + "\"\nmv \"" +
                                    (dir_ / "arg.tmp").string() + "\" \"" + (dir_ / "arg").string() + "\"\n");
        // A program is started through PATH only if its execute bit is set.
        chmod(script.c_str(), 0755);
    }
    // The folder comes first so that this xdg-open is found before an installed one. The system
    // folders stay because the script needs mv.
    std::string PathWithOpener() const { return dir_.path().string() + ":/usr/bin:/bin"; }
    // A folder with nothing in it, so the search for xdg-open finds no program even on a machine
    // that has one.
    std::string PathWithoutOpener() const { return empty_.path().string(); }
    // The opener runs on its own; give it time to finish.
    bool WaitForCall() const {
        // Waits at most 1000 times 10 ms, about ten seconds, and returns as soon as both files are
        // there. Argument() and ArgumentCount() should be read only after this has returned true.
        for (int i = 0; i < 1000; ++i) {
            if (std::filesystem::exists(dir_ / "arg") && std::filesystem::exists(dir_ / "count")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string Argument() const { return test::ReadFile(dir_ / "arg"); }
    std::string ArgumentCount() const { return test::ReadFile(dir_ / "count"); }

private:
    test::TempDir dir_;
    test::TempDir empty_;
};

TEST_F(DeviceTest, LauncherGetsTheAddressAsOneArgumentWithoutAShell) {
    FakeOpener opener;
    test::ScopedEnv env{{"PATH", opener.PathWithOpener()}};
    Device::SetUrlLauncherEnabled(true);
    // Characters a shell would act on; the opener must see them verbatim.
    std::string url = "https://example.com/a?b=$(touch%20pwned)&c='x';d=`id`|e";
    ASSERT_TRUE(Device::OpenUrl(url));
    ASSERT_TRUE(opener.WaitForCall());
    // A shell would cut the address at "&", ";" and "|" and run the parts in "$(...)" and
    // backquotes. Equal text and a count of 1 show that nothing interpreted or split it.
    EXPECT_EQ(opener.Argument(), url);
    EXPECT_EQ(opener.ArgumentCount(), "1");
}

TEST_F(DeviceTest, MissingLauncherIsLoggedAndTheAddressStillRecorded) {
    FakeOpener opener;
    test::ScopedEnv env{{"PATH", opener.PathWithoutOpener()}};
    LogCapture capture;
    Device::SetUrlLauncherEnabled(true);
    // False alone does not mean the address was refused: here it passed the filter and is listed
    // in OpenedUrls(), but the program could not be started.
    EXPECT_FALSE(Device::OpenUrl("https://example.com"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "OpenUrl: could not start xdg-open"));
    EXPECT_EQ(Device::OpenedUrls(), std::vector<std::string>{"https://example.com"});
}

TEST_F(DeviceTest, DataFolderDefaultsToXdgDataHomeAndIsCreatedOnFirstUse) {
    test::TempDir xdg;
    test::TempDir home;
    {
        // HOME is set too, to a different folder, so the result shows that XDG_DATA_HOME takes
        // precedence.
        test::ScopedEnv env{{"XDG_DATA_HOME", xdg.path().string()}, {"HOME", home.path().string()}};
        auto path = Device::PersistentDataPath();
        EXPECT_EQ(path, xdg.path() / "citydrive");
        EXPECT_TRUE(std::filesystem::is_directory(path));
    }
    {
        // A relative XDG_DATA_HOME is ignored, as XDG says.
        test::ScopedEnv env{{"XDG_DATA_HOME", "relative/data"}, {"HOME", home.path().string()}};
        // Drops whatever path was kept from the first block, so the next answer comes from the
        // changed environment.
        AppStatics::ResetAll();
        auto path = Device::PersistentDataPath();
        EXPECT_EQ(path, home.path() / ".local" / "share" / "citydrive");
        EXPECT_TRUE(std::filesystem::is_directory(path));
    }
}

TEST_F(DeviceTest, DataFolderCanBeSetAndAFailureIsLoggedOnce) {
    test::TempDir dir;
    Device::SetPersistentDataPath(dir / "nested" / "data");
    EXPECT_EQ(Device::PersistentDataPath(), dir / "nested" / "data");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "nested" / "data"));

    test::WriteFile(dir / "file", "not a folder");
    LogCapture capture;
    // The parent is a regular file, so creating the folder fails whatever rights the user has. The
    // path is still returned as set, and asking again must not log the failure a second time.
    Device::SetPersistentDataPath(dir / "file" / "data");
    EXPECT_EQ(Device::PersistentDataPath(), dir / "file" / "data");
    Device::PersistentDataPath();
    EXPECT_EQ(capture.Count("cannot create the data folder"), 1);
}

TEST_F(DeviceTest, StreamingFolderIsSettablePerRun) {
    // Only the last part of the default is compared, as the folder above it is not fixed by this
    // test.
    EXPECT_EQ(Device::StreamingAssetsPath().filename(), "streaming");
    Device::SetStreamingAssetsPath("/opt/citydrive/streaming-content");
    EXPECT_EQ(Device::StreamingAssetsPath(), "/opt/citydrive/streaming-content");
    EXPECT_FALSE(std::filesystem::exists("/opt/citydrive/streaming-content"));  // read-only: never created
    AppStatics::ResetAll();
    EXPECT_EQ(Device::StreamingAssetsPath().filename(), "streaming");
}

}  // namespace
}  // namespace cd
