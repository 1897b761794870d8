/*
 * Exercises the static Analytics recorder through both of its sinks: the in-memory list read back
 * with Recorded(), and a file holding one JSON object per line. The fixture resets the app statics
 * around each test and pins the wall clock, so a sink chosen in one test does not carry over to
 * the next and timestamps can be compared exactly. File tests send events through CustomEvent,
 * then read the file back and parse it line by line.
 */
#include "platform/services/analytics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/app_static.h"
#include "platform/core/log.h"
#include "platform/core/wall_clock.h"
#include "platform/device/device.h"
#include "support/test_support.h"

namespace cd {
namespace {

using namespace std::chrono;

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        AppStatics::ResetAll();
        // Set after the reset, so the reset cannot undo the fake time.
        WallClock::SetFake(start);
    }
    void TearDown() override { AppStatics::ResetAll(); }

    std::vector<nlohmann::json> Lines(const std::filesystem::path& path) {
        std::vector<nlohmann::json> lines;
        std::istringstream in(test::ReadFile(path));
        // json::parse throws on anything but a complete JSON value, so a blank or cut-off line
        // fails the test instead of being skipped.
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    // The milliseconds are not zero, so the file test also proves that the three decimals are
    // written.
    const system_clock::time_point start = sys_days{2024y / May / 1} + 12h + 34min + 56s + 789ms;
};

TEST_F(AnalyticsTest, MemorySinkRecordsNamesParametersAndTime) {
    Analytics::CustomEvent("Track 3: Retry");
    WallClock::Advance(60s);
    Analytics::CustomEvent("FreeRide map 2: Mode Offline Playtime 60 sec",
                           {{"mode", "Offline"}, {"seconds", 60}, {"share", 0.5f}, {"online", false}});

    const auto& events = Analytics::Recorded();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Track 3: Retry");
    EXPECT_TRUE(events[0].parameters.empty());
    EXPECT_EQ(events[0].time, start);
    EXPECT_EQ(events[1].time, start + 60s);
    EXPECT_EQ(events[1].parameters.at("mode"), AnalyticsValue("Offline"));
    EXPECT_EQ(events[1].parameters.at("seconds"), AnalyticsValue(std::int64_t{60}));
    // The float 0.5f has to come back as a double; 0.5 is exact in binary, so the comparison needs
    // no tolerance.
    EXPECT_EQ(events[1].parameters.at("share"), AnalyticsValue(0.5));
    EXPECT_EQ(events[1].parameters.at("online"), AnalyticsValue(false));

    Analytics::ClearRecorded();
    EXPECT_TRUE(Analytics::Recorded().empty());
}

TEST_F(AnalyticsTest, FileSinkAppendsOneJsonObjectPerLine) {
    test::TempDir dir;
    auto path = dir / "analytics.jsonl";
    // Seeds a line from before: a sink that truncated the file on opening would leave two lines
    // below, not three.
    test::WriteFile(path, "{\"name\":\"earlier\",\"parameters\":{},\"time\":\"2024-04-30T00:00:00.000Z\"}\n");
    Analytics::UseFile(path);
    Analytics::CustomEvent("Car 7: BuyWithCash");
    // Written raw, the line break in the note would split this record over two lines and Lines()
    // would throw.
    Analytics::CustomEvent("Car 7: ApplyTuning", {{"car", 7}, {"cost", 1234.5}, {"note", "line\nbreak \"quoted\""}});

    EXPECT_TRUE(Analytics::Recorded().empty());
    auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "earlier");
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"name":"Car 7: BuyWithCash","parameters":{},
                                                  "time":"2024-05-01T12:34:56.789Z"})"));
    EXPECT_EQ(lines[2]["parameters"]["car"], 7);
    // Checked apart from the value because nlohmann compares 7 and 7.0 as equal.
    EXPECT_TRUE(lines[2]["parameters"]["car"].is_number_integer());
    EXPECT_EQ(lines[2]["parameters"]["cost"], 1234.5);
    EXPECT_EQ(lines[2]["parameters"]["note"], "line\nbreak \"quoted\"");
}

// A file that would grow past its bound moves to "<file>.1", replacing the older one, and a new
// one begins: every line whole, the newest events kept, at most twice the bound on disk.
TEST_F(AnalyticsTest, TheFileIsBoundedAndRotatesKeepingTheNewestEventsWhole) {
    test::TempDir dir;
    auto path = dir / "analytics.jsonl";
    // A compact record here takes 76 or 77 bytes with its newline, so five fit in 400 and forty
    // events force several rotations.
    const std::uintmax_t bound = 400;
    Analytics::UseFile(path, bound);
    std::vector<std::string> sent;
    for (int i = 0; i < 40; ++i) {
        sent.push_back("Track " + std::to_string(i) + ": Retry");
        Analytics::CustomEvent(sent.back());
        // Checked after each event, so the bound has to hold all along and not just at the end.
        ASSERT_LE(std::filesystem::file_size(path), bound) << i;
    }
    auto older = Lines(dir / "analytics.jsonl.1"), newer = Lines(path);
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(newer.empty());
    EXPECT_LE(std::filesystem::file_size(dir / "analytics.jsonl.1"), bound);
    std::vector<std::string> kept;
    for (auto& l : older) kept.push_back(l["name"]);
    for (auto& l : newer) kept.push_back(l["name"]);
    // What was kept must be the tail of what was sent: with ten names kept, exactly tracks 30 to
    // 39. A gap, a duplicate or a swapped order fails.
    EXPECT_EQ(kept, std::vector<std::string>(sent.end() - static_cast<std::ptrdiff_t>(kept.size()), sent.end()))
        << "the newest events, in order, the older file first";
    EXPECT_EQ(newer.back()["name"], "Track 39: Retry");
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_TRUE(entry.path().filename() == "analytics.jsonl" || entry.path().filename() == "analytics.jsonl.1")
            << entry.path();
}

TEST_F(AnalyticsTest, FailuresAreLoggedNeverThrown) {
    test::TempDir dir;
    test::WriteFile(dir / "file", "");
    // Created before the sink is chosen, so it catches the error whether the file is opened there
    // or at the first event.
    LogCapture capture;
    Analytics::UseFile(dir / "file" / "analytics.jsonl");  // its folder is a file
    EXPECT_NO_THROW(Analytics::CustomEvent("Track 1: Exit"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Analytics: cannot open"));

    Analytics::UseFile(dir / "ok.jsonl");
    // 0xFF occurs nowhere in UTF-8 and 0xC3 is a lead byte without its continuation; nlohmann's
    // default dump throws on both.
    EXPECT_NO_THROW(Analytics::CustomEvent("bad \xFF utf-8", {{"text", "\xC3"}}));
    auto lines = Lines(dir / "ok.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "bad \xEF\xBF\xBD utf-8");  // replaced, not lost

    Analytics::UseMemory();
    Analytics::CustomEvent("");
    EXPECT_TRUE(Analytics::Recorded().empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "without a name"));
}

TEST_F(AnalyticsTest, EachRunStartsInMemoryAndTheDefaultFileIsInTheDataFolder) {
    test::TempDir dir;
    Device::SetPersistentDataPath(dir.path());
    Analytics::UseFile();
    Analytics::CustomEvent("FreeRide map 1: Run");
    EXPECT_EQ(Lines(dir / "analytics.jsonl").size(), 1u);

    // Stands for a new run: the next event must land in memory while the file stays at one line.
    AppStatics::ResetAll();
    Analytics::CustomEvent("FreeRide map 1: Garage");
    EXPECT_EQ(Analytics::Recorded().size(), 1u);
    EXPECT_EQ(Lines(dir / "analytics.jsonl").size(), 1u);
}

}  // namespace
}  // namespace cd
