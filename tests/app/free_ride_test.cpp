#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/test_support.h"

namespace cd::test {
namespace {

nlohmann::json FreeRide(const TempDir& dir, const std::string& name, const std::string& args) {
    auto summaryFile = dir / (name + ".json");
    GameRun r = RunGame("run --quiet --free-ride 0 --data-dir " + (dir / "data").string() + " --summary " +
                        summaryFile.string() + " " + args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("free ride: City_0 (city 0)"), std::string::npos) << r.output;
    return nlohmann::json::parse(ReadFile(summaryFile));
}

int Amount(const std::string& note) { return note.rfind('+', 0) == 0 ? std::stoi(note.substr(1)) : 0; }

TEST(FreeRideRun, TheAutopilotCollectsAndTheNextVisitFindsTheCollectedItemsGone) {
    TempDir dir;
    nlohmann::json first = FreeRide(dir, "first", "--seconds 40");
    EXPECT_EQ(first["scenesLoaded"], nlohmann::json({"0_Startup", "1_Menu", "Garage", "City_0"}));
    auto& ride = first["freeRide"];
    ASSERT_TRUE(ride["entered"].get<bool>());
    EXPECT_EQ(ride["waitingOnArrival"], nlohmann::json({{"map", 40}, {"car", 30}, {"money", 60}, {"cams", 12}}));

    // Every collection showed its banner: the money is the new profile's 100 plus what they said.
    auto notes = first["notifications"].get<std::vector<std::string>>();
    ASSERT_FALSE(notes.empty());
    int paid = 0, shown = 0;
    for (auto& n : notes) {
        EXPECT_THAT(n, ::testing::AnyOf("+100", "+200", ::testing::StartsWith("Too slow!")));
        paid += Amount(n);
        if (Amount(n)) ++shown;
    }
    EXPECT_EQ(first["money"], 100 + paid);
    auto& counts = ride["counts"];
    int collected = 0;
    for (const char* kind : {"map", "car", "money", "cams"}) collected += counts[kind]["collected"].get<int>();
    EXPECT_EQ(collected, shown);
    EXPECT_GT(counts["cams"]["collected"].get<int>(), 0) << "it passed a camera fast enough";

    // The saved profile holds what the run reports, and it reached the data folder.
    auto& profile = first["profile"];
    EXPECT_EQ(profile["money"], first["money"]);
    EXPECT_EQ(profile["cityStorage"]["totalMoneyCollected"], counts["money"]["collected"]);
    EXPECT_THAT(ReadFile(dir / "data" / "prefs.json"),
                ::testing::HasSubstr(R"(\"money\":)" + std::to_string(first["money"].get<int>())));

    nlohmann::json second = FreeRide(dir, "second", "--seconds 12");
    auto& again = second["freeRide"]["waitingOnArrival"];
    for (const char* kind : {"map", "car", "money", "cams"})
        EXPECT_EQ(again[kind].get<int>(), counts[kind]["total"].get<int>() - counts[kind]["collected"].get<int>())
            << kind << ": what was collected stays gone";
    EXPECT_GE(second["money"].get<int>(), first["money"].get<int>());
}

TEST(FreeRideRun, AnUnknownCityIsRefusedAndARunWithoutFreeRideStillSummarises) {
    TempDir dir;
    GameRun bad = RunGame("run --free-ride 9 --frames 1 --data-dir " + dir.path().string());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("no city with id 9"), std::string::npos) << bad.output;
    EXPECT_NE(RunGame("run --free-ride -1 --frames 1 --data-dir " + dir.path().string()).exitCode, 0);

    auto summaryFile = dir / "plain.json";
    GameRun plain =
        RunGame("run --frames 10 --quiet --data-dir " + (dir / "data").string() + " --summary " + summaryFile.string());
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    auto summary = nlohmann::json::parse(ReadFile(summaryFile));
    EXPECT_EQ(summary["notifications"], nlohmann::json::array());
    EXPECT_EQ(summary["money"], 100);
    EXPECT_FALSE(summary.contains("freeRide"));
}

}  // namespace
}  // namespace cd::test
