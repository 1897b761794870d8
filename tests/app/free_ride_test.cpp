/*
 * Lets the autopilot drive through the open cities and compares what it reports collecting with
 * the banners, the money, the saved profile and what a later visit finds. FreeRide runs city 0 for
 * a limited time and returns the summary; the parameterised test drives each listed city until the
 * autopilot is done. Two calls with the same TempDir share a profile, which is how the second
 * visit can miss what the first one took. The expected values are worked out from the summary
 * itself where the outcome depends on the drive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "support/test_support.h"

namespace cd::test {
namespace {

// Callers pass their own time limit in args and a different name for each visit, so that the
// summaries do not overwrite each other while the profile is shared.
nlohmann::json FreeRide(const TempDir& dir, const std::string& name, const std::string& args) {
    auto summaryFile = dir / (name + ".json");
    GameRun r = RunGame("run --quiet --free-ride 0 --data-dir " + (dir / "data").string() + " --summary " +
                        summaryFile.string() + " " + args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("free ride: City_0 (city 0)"), std::string::npos) << r.output;
    auto summary = nlohmann::json::parse(ReadFile(summaryFile));
    // The printout shows each collection as the summary does, with its kind.
    for (auto& note : summary["notifications"]) {
        // rfind with position 0 can match only at the very start, so this asks whether the note
        // begins with a plus sign. Other notes, such as the one for passing a camera too slowly,
        // are no collections.
        if (note.get<std::string>().rfind('+', 0) == 0) {
            EXPECT_NE(r.output.find("    " + note.get<std::string>() + "\n"), std::string::npos) << note;
        }
    }
    return summary;
}

// The number at the start of a banner: "+200 money" gives 200, since stoi stops at the space, and
// "Too slow!" gives 0. Zero doubles as the sign that nothing was collected.
int Amount(const std::string& note) { return note.rfind('+', 0) == 0 ? std::stoi(note.substr(1)) : 0; }

TEST(FreeRideRun, TheAutopilotCollectsAndTheNextVisitFindsTheCollectedItemsGone) {
    TempDir dir;
    nlohmann::json first = FreeRide(dir, "first", "--seconds 40");
    EXPECT_EQ(first["scenesLoaded"], nlohmann::json({"0_Startup", "1_Menu", "Garage", "City_0"}));
    auto& ride = first["freeRide"];
    ASSERT_TRUE(ride["entered"].get<bool>());
    // A list of pairs that each start with a string becomes a JSON object, so the order of the
    // kinds here does not matter.
    EXPECT_EQ(ride["waitingOnArrival"], nlohmann::json({{"map", 40}, {"car", 30}, {"money", 60}, {"cams", 12}}));

    // Every collection showed its banner with its kind: the money is the new profile's 100 plus
    // what they said, and the banners name the kinds of the objects collected, in order.
    auto notes = first["notifications"].get<std::vector<std::string>>();
    auto& collected = ride["collected"];
    ASSERT_FALSE(notes.empty());
    const std::map<std::string, std::string> words = {
        {"map", "+100 map fragment"}, {"car", "+100 car part"}, {"cams", "+100 speed camera"}, {"money", "+200 money"}};
    std::vector<std::string> shownForCollections;
    int paid = 0;
    for (auto& n : notes) {
        EXPECT_THAT(n, ::testing::AnyOf("+100 map fragment", "+100 car part", "+100 speed camera", "+200 money",
                                        ::testing::StartsWith("Too slow!")));
        paid += Amount(n);
        if (Amount(n)) shownForCollections.push_back(n);
    }
    std::vector<std::string> kindsCollected;
    for (auto& c : collected) kindsCollected.push_back(words.at(c["kind"].get<std::string>()));
    // Compared as lists, so a banner that is missing, doubled, of the wrong kind or out of order
    // fails the test, not just a wrong number.
    EXPECT_EQ(shownForCollections, kindsCollected);
    // One map fragment and one money pick-up, for example, pay 100 + 200, and the profile then
    // holds 400.
    EXPECT_EQ(first["money"], 100 + paid);
    auto& counts = ride["counts"];
    int total = 0;
    for (const char* kind : {"map", "car", "money", "cams"}) total += counts[kind]["collected"].get<int>();
    EXPECT_EQ(total, static_cast<int>(collected.size()));
    EXPECT_GT(counts["cams"]["collected"].get<int>(), 0) << "it passed a camera fast enough";

    // The saved profile holds what the run reports, and it reached the data folder.
    auto& profile = first["profile"];
    EXPECT_EQ(profile["money"], first["money"]);
    EXPECT_EQ(profile["cityStorage"]["totalMoneyCollected"], counts["money"]["collected"]);
    // The profile is stored as JSON text inside a JSON string, so its quotes appear in the file
    // with backslashes. The raw literal keeps those backslashes as they are.
    EXPECT_THAT(ReadFile(dir / "data" / "prefs.json"),
                ::testing::HasSubstr(R"(\"money\":)" + std::to_string(first["money"].get<int>())));

    // The second visit finds exactly the objects the first one left.
    nlohmann::json second = FreeRide(dir, "second", "--seconds 12");
    for (const char* kind : {"map", "car", "money", "cams"}) {
        // Starts with the ids that were waiting on the first arrival and takes out those
        // collected. erase returns 1 only if the id was still there, so an object collected twice,
        // or one that was never waiting, is caught too.
        std::set<int> left;
        for (auto& id : ride["waitingOnArrivalIds"][kind]) left.insert(id.get<int>());
        for (auto& c : collected) {
            if (c["kind"] == kind) {
                EXPECT_EQ(left.erase(c["id"].get<int>()), 1u) << kind << " " << c["id"];
            }
        }
        // These ids are recorded on arrival, so what the autopilot picks up during the 12 seconds
        // of the second visit does not affect them.
        auto waiting = second["freeRide"]["waitingOnArrivalIds"][kind].get<std::vector<int>>();
        EXPECT_EQ(std::set<int>(waiting.begin(), waiting.end()), left) << kind << ": what was collected stays gone";
    }
    EXPECT_GE(second["money"].get<int>(), first["money"].get<int>());
}

// A whole visit, run until the autopilot is done: it finds its way round every city's buildings
// to every pick-up and through every camera, and gives up on none.
class WholeFreeRide : public ::testing::TestWithParam<int> {};

TEST_P(WholeFreeRide, TheAutopilotCollectsEverythingPastTheBuildings) {
    TempDir dir;
    std::string city = std::to_string(GetParam());
    auto summaryFile = dir / "whole.json";
    GameRun r = RunGame("run --quiet --age-answer yes --free-ride " + city + " --data-dir " + (dir / "data").string() +
                        " --summary " + summaryFile.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto ride = nlohmann::json::parse(ReadFile(summaryFile))["freeRide"];
    for (const char* kind : {"map", "car", "money", "cams"}) {
        EXPECT_EQ(ride["counts"][kind]["collected"], ride["counts"][kind]["total"]) << kind;
        // With a new profile nothing has been taken before, so the number waiting must equal the
        // city's total; otherwise collecting everything could be reported for a city that was
        // partly empty.
        EXPECT_EQ(ride["counts"][kind]["total"], ride["waitingOnArrival"][kind]) << kind;
    }
    EXPECT_EQ(ride["autopilot"]["givenUp"], 0);
    EXPECT_TRUE(ride["autopilot"]["finished"].get<bool>());
    EXPECT_THAT(r.output, ::testing::Not(::testing::HasSubstr("gave up")));
}

// The values are city ids; a new city is covered only once its id is added here.
INSTANTIATE_TEST_SUITE_P(EveryCity, WholeFreeRide, ::testing::Values(0, 1));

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
    // The key has to be absent, not null or empty, so a reader can tell by its presence whether
    // there was a free ride.
    EXPECT_FALSE(summary.contains("freeRide"));
}

}  // namespace
}  // namespace cd::test
