/*
 * Checks the way of the player's profile between memory and the preferences store, where it lies
 * as one JSON text under the key "Profile". GameData::CurrentProfile() reads that text, and
 * setters such as SetMoney() or a call of GameData::Save() write the whole profile back. Some
 * tests look at one running engine, some run several engines over one file to see what outlives a
 * restart, and the rest feed in damaged texts. A text must be in the store before an engine's
 * first CurrentProfile() call, because later calls return the profile already held.
 */
#include "game/game_data.h"

#include <gmock/gmock.h>

#include <climits>
#include <functional>
#include <nlohmann/json.hpp>

#include "configs/track_data.h"
#include "platform/core/json_writer.h"
#include "platform/io/preferences.h"
#include "progress_fixture.h"
#include "utils/configs/config_loader.h"

namespace cd::test {
namespace {

using namespace std::chrono_literals;
using Game::GameData;
using Game::PlayerProfile;
using UI::Windows::WindowType;

class GameDataTest : public ProgressTest {
protected:
    static std::string Stored() { return Preferences::GetString("Profile"); }
};

// Compared character by character, so key order and empty lists count too. The map list holds two
// flags because the test asks for it, while the camera, car and money lists were never asked for
// and stay empty.
constexpr const char* kExample =
    R"({"money":100,"gold":0,"currentCarId":0,"currentCityId":0,"cityStorage":{"internalDict":{"keys":[0],"values":[{"id":0,"isAvailable":false,"rewardsWatched":0,"rewardsTimer":{"startTime":{"str":""}},"mapCollected":[false,false],"camsCollected":[],"carCollected":[],"moneyCollected":[]}]},"totalCamCollected":0,"totalMapCollected":0,"totalCarCollected":0,"totalMoneyCollected":0},"carStorage":{"internalDict":{"keys":[0],"values":[{"id":0,"isAvailable":false,"rewardsWatched":0,"rewardsTimer":{"startTime":{"str":""}},"engineLevel":0,"gearsLevel":0,"suspensionLevel":0,"colorId":2}]}}})";

TEST_F(GameDataTest, AFirstStartHasANewProfileThatIsStoredOnlyAtTheFirstChange) {
    PlayerProfile& p = GameData::CurrentProfile();
    EXPECT_EQ(&p, &GameData::CurrentProfile());
    EXPECT_EQ(p.Money(), 100);
    EXPECT_EQ(p.CurrentCarId(), 0);
    EXPECT_EQ(p.CurrentCityId(), 0);
    EXPECT_EQ(p.CityStorage().InternalDict().Count(), 0);
    EXPECT_EQ(p.CarStorage().InternalDict().Count(), 0);
    p.CurrentCity();  // makes a record, writes nothing
    EXPECT_FALSE(Preferences::HasKey("Profile"));
    // The profile already holds 100, yet setting it again still stores the text: the write follows
    // the call and not a difference in value.
    p.SetMoney(100);
    EXPECT_THAT(Stored(), ::testing::StartsWith(R"({"money":100,)"));
}

TEST_F(GameDataTest, TheStoredLineOfCityZeroAndCarZero) {
    PlayerProfile& p = GameData::CurrentProfile();
    // Asking for the current city or car makes its record, and asking for the map list gives it
    // its configured length, so these two calls are what put entries into the stored text.
    p.CurrentCity().MapCollectedArr();
    p.CurrentCar();
    GameData::Save();
    EXPECT_EQ(Stored(), kExample);
}

TEST_F(GameDataTest, GameDataSavesFirstSoLaterListenersSeeTheStoredChange) {
    PlayerProfile& p = GameData::CurrentProfile();
    std::string seen;
    // The lambda copies the stored text at the moment of the event. A save that came after this
    // listener would leave the old gold in the copy.
    p.OnChange.SubscribeUnowned([&] { seen = Stored(); });
    p.SetGold(7);
    EXPECT_THAT(seen, ::testing::HasSubstr(R"("gold":7)"));
}

TEST_F(GameDataTest, ASaveFlushesTheWholeStoreWithTheTrackResults) {
    TempDir dir;
    auto file = dir / "prefs.json";
    // The file-backed store goes in before anything is written, so the track result and the
    // profile land in the same file.
    Preferences::Use(std::make_shared<PreferencesStore>(file));
    Utils::Configs::ConfigLoader::Load<Configs::TrackData>(0)->SetComplete(1);
    GameData::CurrentProfile().SetCurrentCarId(1);
    // The file is read back through a second store, so a write still under way has to finish first
    // or the check could see old contents.
    ASSERT_TRUE(Preferences::WaitForWrites());
    PreferencesStore reread(file);
    EXPECT_EQ(reread.GetInt("track_0_complete"), 1);
    EXPECT_THAT(reread.GetString("Profile"), ::testing::HasSubstr(R"("currentCarId":1)"));
}

TEST_F(GameDataTest, NextWindowStartsAtTheMapAndLivesInMemoryOnly) {
    EXPECT_EQ(GameData::NextWindow(), WindowType::Map);
    GameData::SetNextWindow(WindowType::ModeSelection);
    EXPECT_EQ(GameData::NextWindow(), WindowType::ModeSelection);
    EXPECT_FALSE(Preferences::HasKey("Profile"));
}

// Two application runs over one preferences file.
class GameDataRestartTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    // The console switch is shared by the whole process, so it is turned on again for the tests
    // that follow.
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // Plays one application run. The engine lives as long as the call, so the next run has to read
    // its profile from the file again. The fake clock stands at 12:00:01.234 on 10 March 2024, and
    // its 234 ms let a test see that storage drops the fraction.
    void Run(const std::function<void(PlayerProfile&)>& body) {
        Engine engine(FixtureOptions("progress"));
        WallClock::SetFake(std::chrono::sys_days{std::chrono::year{2024} / 3 / 10} + 12h + 1234ms);
        Preferences::Use(std::make_shared<PreferencesStore>(dir / "prefs.json"));
        body(GameData::CurrentProfile());
    }
    // Belongs to the fixture and not to Run(), so the preferences file outlasts the first engine
    // and the next one finds it.
    TempDir dir;
};

TEST_F(GameDataRestartTest, AProfileReadsBackAsItWasWrittenInTheSameOrder) {
    std::string written;
    Run([&](PlayerProfile& p) {
        // The ids are out of order, so a storage that sorted its keys would read back 0, 1, 5 and
        // fail the order checks below.
        for (int id : {1, 0, 5}) p.CityStorage()[id];
        for (int id : {2, 0, 1}) p.CarStorage()[id];
        auto& city = p.CityStorage()[1];
        city.SetIsAvailable(true);
        city.SetRewardsWatched(3);
        city.RewardsTimer().Start();
        // Flags are set in the list itself, without a setter. The setter calls further down store
        // the whole profile, and these flags with it.
        city.CamsCollectedArr()[1] = true;
        city.MoneyCollectedArr()[3] = true;
        p.CityStorage()[0].MapCollectedArr()[0] = true;
        p.CityStorage().SetTotalCamCount(1);
        p.CityStorage().SetTotalMapCount(2);
        p.CityStorage().SetTotalCarCount(3);
        p.CityStorage().SetTotalMoneyCount(4);
        auto& car = p.CarStorage()[2];
        car.SetEngineLevel(1);
        car.SetGearsLevel(2);
        car.SetSuspensionLevel(3);
        car.SetColorId(1);
        car.SetRewardsWatched(2);
        car.RewardsTimer().Start();
        p.SetIsStartTrack(true);
        p.SetStartTrackId(2);
        p.SetCurrentCityId(1);
        p.SetCurrentCarId(2);
        p.SetGold(9);
        p.SetMoney(12345);
        // Taken after the last change, so the second run can match it only if the last save held
        // everything.
        written = ToJson(p);
    });
    Run([&](PlayerProfile& p) {
        EXPECT_EQ(ToJson(p), written);
        EXPECT_EQ(p.Money(), 12345);
        EXPECT_THAT(p.CityStorage().InternalDict().Keys(), ::testing::ElementsAre(1, 0, 5));
        EXPECT_THAT(p.CarStorage().InternalDict().Keys(), ::testing::ElementsAre(2, 0, 1));
        auto start = p.CityStorage()[1].RewardsTimer().StartTime();
        ASSERT_TRUE(start);
        EXPECT_EQ(start->time_since_epoch() % 1s, 0s) << "stored to the whole second";
        EXPECT_TRUE(p.CarStorage()[2].IsAvailable());
        // This is a count of set flags: the list has one true entry, at index 3.
        EXPECT_EQ(p.CityStorage()[1].MoneyCollected(), 1);
        EXPECT_FALSE(p.IsStartTrack()) << "the track request lives in memory only";
        EXPECT_EQ(p.StartTrackId(), 0);
    });
}

TEST_F(GameDataRestartTest, TheTrackRequestIsNeverWritten) {
    Run([](PlayerProfile& p) {
        p.SetIsStartTrack(true);
        p.SetStartTrackId(3);
        EXPECT_FALSE(Preferences::HasKey("Profile"));
        // Neither setter stored anything, so this save makes the text to look at; without it the
        // check would pass on a missing key.
        GameData::Save();
        EXPECT_THAT(Preferences::GetString("Profile"), ::testing::Not(::testing::HasSubstr("startTrack")));
    });
}

TEST_F(GameDataRestartTest, AnUnknownKeyLoadsAndIsGoneAfterTheNextSave) {
    Run([](PlayerProfile&) {
        // The raw text goes in after this run's profile was read and no profile setter follows, so
        // nothing overwrites it before the next run reads it.
        Preferences::SetString("Profile", R"({"money":250,"vipLevel":3,"cityStorage":{"extra":[1,{"a":[]}]}})");
        Preferences::Save();
    });
    Run([](PlayerProfile& p) {
        EXPECT_EQ(p.Money(), 250);
        EXPECT_THAT(Preferences::GetString("Profile"), ::testing::HasSubstr("vipLevel")) << "not written yet";
        p.SetGold(1);
        EXPECT_THAT(Preferences::GetString("Profile"), ::testing::Not(::testing::HasSubstr("vipLevel")));
        EXPECT_THAT(Preferences::GetString("Profile"), ::testing::Not(::testing::HasSubstr("extra")));
    });
}

TEST_F(GameDataRestartTest, TextThatIsNotJsonIsLoggedAndReplacedAtTheFirstChange) {
    Run([](PlayerProfile&) {
        // The text breaks off after the gold key. Its money of 5000 is still legible, but the
        // third run starts from 100: a text that does not parse gives up none of its fields.
        Preferences::SetString("Profile", R"({"money":5000,"gold":)");
        Preferences::Save();
    });
    Run([](PlayerProfile&) {});  // a run that changes nothing leaves the text alone
    // Created after the first two runs, so an error logged by the second run's read cannot satisfy
    // the check below.
    LogCapture log;
    Run([&](PlayerProfile& p) {
        EXPECT_EQ(p.Money(), 100);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "The stored profile could not be read"));
        EXPECT_EQ(Preferences::GetString("Profile"), R"({"money":5000,"gold":)");
        p.SetCurrentCityId(1);
        EXPECT_THAT(Preferences::GetString("Profile"), ::testing::StartsWith(R"({"money":100,"gold":0,)"));
    });
}

// What a stored text gives, for texts the game never writes. Nothing crashes; a field that cannot
// be taken keeps its default and the rest loads.
TEST(GameDataBadInput, StoredTextsOfTheWrongShape) {
    struct Case {
        const char* name;
        std::string text;
        bool logged;  // the whole text was refused and a new profile taken
        std::function<void(PlayerProfile&)> check;
    };
    auto money = [](int m) { return [m](PlayerProfile& p) { EXPECT_EQ(p.Money(), m); }; };
    // These are 100,000 nested lists under a key the profile does not know. A reader that recursed
    // once per level could run out of stack.
    std::string deep = R"({"money":7,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The first nine texts are refused whole, so money is 100 even where a readable 5 stands in
    // them. In the others the damage stays with its field: 2147483648 is one above the largest int
    // and gives the default, 1.5e3 is accepted as the whole number 1500, and 1.5 is not. A map
    // list of three flags, one more than configured, keeps its third, so its two true flags count
    // as 2.
    const Case cases[] = {
        {"not JSON", "money: lots", true, money(100)},
        {"cut short", R"({"money":5,"cityStorage":{)", true, money(100)},
        {"text after the record", R"({"money":5} {})", true, money(100)},
        {"an array", "[1,2,3]", true, money(100)},
        {"a string", R"("profile")", true, money(100)},
        {"null", "null", true, money(100)},
        {"broken UTF-8 in a text", "{\"x\":\"\xC3\x28\",\"money\":5}", true, money(100)},
        {"a lone surrogate escape", R"({"x":"\ud800","money":5})", true, money(100)},
        {"a number too large for a double", R"({"money":5,"x":1e400})", true, money(100)},
        {"money as text", R"({"money":"lots","gold":3})", false,
         [](PlayerProfile& p) {
             EXPECT_EQ(p.Money(), 100);
             EXPECT_EQ(p.Gold(), 3);
         }},
        {"money above 32 bits", R"({"money":2147483648})", false, money(100)},
        {"money below 32 bits", R"({"money":-2147483649})", false, money(100)},
        {"money past 64 bits", R"({"money":123456789012345678901234567890})", false, money(100)},
        {"the largest money", R"({"money":2147483647})", false, money(INT_MAX)},
        {"money as a whole float", R"({"money":1.5e3})", false, money(1500)},
        {"money as a fraction", R"({"money":1.5})", false, money(100)},
        {"a storage as text", R"({"money":5,"cityStorage":"none","carStorage":[]})", false,
         [](PlayerProfile& p) {
             EXPECT_EQ(p.Money(), 5);
             EXPECT_EQ(p.CityStorage().InternalDict().Count(), 0);
         }},
        {"a repeated key", R"({"money":5,"gold":1,"money":7})", false,
         [](PlayerProfile& p) {
             // The last value of a repeated key decides: 5 and then 7 gives 7. In the case after
             // this one the last value is a text, and the result is the default 100, not the
             // earlier 5.
             EXPECT_EQ(p.Money(), 7);
             EXPECT_EQ(p.Gold(), 1);
         }},
        {"a repeated key whose last value is wrong", R"({"money":5,"money":"x"})", false, money(100)},
        {"a byte-order mark", "\xEF\xBB\xBF{\"money\":8}", false, money(8)},
        {"deep nesting in an unknown key", deep, false, money(7)},
        {"keys out of range",
         R"({"cityStorage":{"internalDict":{"keys":[0,4294967296],"values":[{"isAvailable":true},{}]}}})", false,
         [](PlayerProfile& p) {
             // 4294967296 is 2 to the power 32 and would become 0 if cut to 32 bits, which is the
             // key of the first record. The key is dropped instead, so the empty second record
             // cannot replace city 0 and its available flag.
             EXPECT_THAT(p.CityStorage().InternalDict().Keys(), ::testing::ElementsAre(0));
             EXPECT_TRUE(p.CityStorage()[0].IsAvailable());
         }},
        {"a repeated record key",
         R"({"carStorage":{"internalDict":{"keys":[1,1],"values":[{"engineLevel":2},{"engineLevel":3}]}}})", false,
         [](PlayerProfile& p) {
             // Both records claim car 1; one entry remains, and the later record's level 3 stands.
             EXPECT_EQ(p.CarStorage().InternalDict().Count(), 1);
             EXPECT_EQ(p.CarStorage()[1].EngineLevel(), 3);
         }},
        {"more keys than records", R"({"carStorage":{"internalDict":{"keys":[0,1],"values":[{"colorId":0}]}}})", false,
         [](PlayerProfile& p) {
             // Car 0 takes the stored colour 0. Car 1 has a key but no record, so it becomes a new
             // one with the configured colour 1.
             EXPECT_EQ(p.CarStorage()[0].ColorId(), 0);
             EXPECT_EQ(p.CarStorage()[1].ColorId(), 1);
         }},
        {"a flag list with a number in it",
         R"({"cityStorage":{"internalDict":{"keys":[0],"values":[{"mapCollected":[true,1],"isAvailable":true}]}}})",
         false,
         [](PlayerProfile& p) {
             EXPECT_EQ(p.CurrentCity().MapCollectedArr(), std::vector<bool>({true, false})) << "the good flag stays";
             EXPECT_TRUE(p.CurrentCity().IsAvailable());
         }},
        {"a flag list longer than configured",
         R"({"cityStorage":{"internalDict":{"keys":[0],"values":[{"mapCollected":[true,false,true]}]}}})", false,
         [](PlayerProfile& p) { EXPECT_EQ(p.CurrentCity().MapCollected(), 2); }},
        {"a start time that does not parse",
         R"({"carStorage":{"internalDict":{"keys":[1],"values":[{"rewardsTimer":{"startTime":{"str":"10.03.2024 12:00:00"}}}]}}})",
         false, [](PlayerProfile& p) { EXPECT_FALSE(p.CarStorage()[1].RewardsTimer().StartTime()); }},
        {"a start time that is a number",
         R"({"carStorage":{"internalDict":{"keys":[1],"values":[{"rewardsTimer":{"startTime":{"str":5}}}]}}})", false,
         [](PlayerProfile& p) { EXPECT_FALSE(p.CarStorage()[1].RewardsTimer().IsActive()); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case makes the profile be read again from that case's text. The
        // log capture has to exist before CurrentProfile(), because the read is what logs the
        // error.
        Engine engine(FixtureOptions("progress"));
        Log::SetConsoleEnabled(false);
        LogCapture log;
        Preferences::SetString("Profile", c.text);
        PlayerProfile& p = GameData::CurrentProfile();
        // Works both ways: a refused text must log the error, and a text that loads in part must
        // not.
        EXPECT_EQ(log.Contains(LogLevel::Error, "The stored profile could not be read"), c.logged);
        c.check(p);
        // Whatever was read is written back in the one layout.
        GameData::Save();
        std::string stored = Preferences::GetString("Profile");
        // A profile of its own, apart from GameData's. Reading the saved text and writing it out
        // again must give the same characters, so one save settles the layout.
        PlayerProfile reread;
        FromJson(stored, reread);
        EXPECT_EQ(ToJson(reread), stored);
    }
    Log::SetConsoleEnabled(true);
}

// Cars read without a colour take their new record's colour from the configuration; a broken
// configuration must not cost the profile that is being read.
TEST(GameDataBadInput, ABrokenConfigurationLeavesAColourUnsetAndTheProfileWhole) {
    TempDir dir;
    // The resources are copied because one of them is overwritten next, and the fixtures are
    // shared with other tests.
    std::filesystem::copy(FixturesDir() / "progress" / "resources", dir / "resources",
                          std::filesystem::copy_options::recursive);
    // Cut off after the id key, so car 1's configuration cannot be parsed.
    WriteFile(dir / "resources" / "configs" / "cars" / "car_1.json", R"({"kind": "CarData", "id": )");
    EngineOptions options;
    options.resources = dir / "resources";
    Engine engine(options);
    Log::SetConsoleEnabled(false);
    LogCapture log;
    // The empty record for car 1 has no colour, which sends the read to the broken configuration.
    Preferences::SetString("Profile", R"({"money":555,"carStorage":{"internalDict":{"keys":[1],"values":[{}]}}})");
    PlayerProfile& p = GameData::CurrentProfile();
    EXPECT_EQ(p.Money(), 555);
    // -1 is the colour left when the configuration gives none; the money of 555 shows that the
    // rest of the profile was taken all the same.
    EXPECT_THAT(ToJson(p), ::testing::EndsWith(R"("colorId":-1}]}}})"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "car 1: its colour stays unset"));
    Log::SetConsoleEnabled(true);
}

// A store the game wrote, damaged in one place: every record that still reads is kept as it was,
// the damaged one becomes the record a new one would be, and the next save keeps it so.
TEST(GameDataBadInput, OneDamagedRecordOrKeyCostsNothingElse) {
    using nlohmann::ordered_json;
    // ordered_json keeps keys in their written order and compares them in that order, so the
    // equality checks below also catch a moved key.
    auto record = [](auto& r) { return ordered_json::parse(ToJson(r)); };
    std::string good;
    ordered_json newCity1, newCar1, newCar2;
    {
        // New records take values such as the colour from the configuration, so they are made
        // while this engine runs and kept as JSON after it is gone. The cases then start engines
        // of their own.
        Engine engine(FixtureOptions("progress"));
        PlayerProfile p;
        auto& cities = p.CityStorage();
        cities[0].SetIsAvailable(true);
        cities[0].MapCollectedArr() = {true, false};
        cities[1].SetRewardsWatched(2);
        cities[1].CamsCollectedArr() = {true, true, false};
        cities.SetTotalMapCount(1);
        auto& cars = p.CarStorage();
        cars[0].SetEngineLevel(2);
        cars[1].SetColorId(0);
        cars[1].SetIsAvailable(true);
        cars[2].SetGearsLevel(1);
        good = ToJson(p);
        Game::City city1(1);
        Game::Car car1(1), car2(2);
        newCity1 = record(city1);
        newCar1 = record(car1);
        newCar2 = record(car2);
    }
    const auto original = ordered_json::parse(good);
    // These are references into original, which is const and outlives the cases; damage is done to
    // copies.
    const auto& goodCities = original["cityStorage"]["internalDict"];
    const auto& goodCars = original["carStorage"]["internalDict"];

    struct Case {
        const char* name;
        std::function<void(ordered_json&)> damage;
        // What should read back: the original with the damaged record put right.
        std::function<void(ordered_json&)> expect;
    };
    // These helpers return an edit to be run later, so the value is captured by copy. The index is
    // a position in the list, and it matches the record's id because the records were made in
    // rising order from 0.
    auto cityValue = [](ordered_json v) {
        return [v](ordered_json& p) { p["cityStorage"]["internalDict"]["values"][1] = v; };
    };
    auto carValue = [](int at, ordered_json v) {
        return [at, v](ordered_json& p) { p["carStorage"]["internalDict"]["values"][at] = v; };
    };
    auto cityKey = [](ordered_json v) {
        return [v](ordered_json& p) { p["cityStorage"]["internalDict"]["keys"][1] = v; };
    };
    auto carKey = [](ordered_json v) {
        return [v](ordered_json& p) { p["carStorage"]["internalDict"]["keys"][2] = v; };
    };
    auto city1IsNew = [&](ordered_json& p) { p["cityStorage"]["internalDict"]["values"][1] = newCity1; };
    auto car1IsNew = [&](ordered_json& p) { p["carStorage"]["internalDict"]["values"][1] = newCar1; };
    // Keys and values are paired by position, so both lists lose the same place; removing from one
    // alone would shift the pairs behind it.
    auto city1IsGone = [](ordered_json& p) {
        for (const char* list : {"keys", "values"}) p["cityStorage"]["internalDict"][list].erase(1);
    };
    auto car2IsGone = [](ordered_json& p) {
        for (const char* list : {"keys", "values"}) p["carStorage"]["internalDict"][list].erase(2);
    };
    // For damage that costs nothing, as the field already held its default: car 0's colour and
    // city 1's timer were never set.
    auto nothing = [](ordered_json&) {};
    // 4294967297 is 2 to the power 32 plus 1 and would turn into 1, the very key it replaced, if
    // cut to 32 bits; the record has to go all the same. Car 1 was stored with colour 0, so when
    // the colour is erased the expected 1 is the configured colour and not a leftover.
    const Case cases[] = {
        {"a city record that is null", cityValue(nullptr), city1IsNew},
        {"a city record that is a number", cityValue(5), city1IsNew},
        {"a city record that is a text", cityValue("city"), city1IsNew},
        {"a city record that is a list", cityValue(ordered_json::array({1, 2})), city1IsNew},
        {"a car record that is null", carValue(1, nullptr), car1IsNew},
        {"a car record that is false", carValue(1, false), car1IsNew},
        {"a missing last car record", [](ordered_json& p) { p["carStorage"]["internalDict"]["values"].erase(2); },
         [&](ordered_json& p) { p["carStorage"]["internalDict"]["values"][2] = newCar2; }},
        // A key that does not read takes its record with it: any key made up for it could be
        // another record's.
        {"a city key that is a text", cityKey("one"), city1IsGone},
        {"a city key that is null", cityKey(nullptr), city1IsGone},
        {"a city key that is a fraction", cityKey(1.5), city1IsGone},
        {"a city key past 32 bits", cityKey(4294967297LL), city1IsGone},
        {"a car key that is a list", carKey(ordered_json::array()), car2IsGone},
        {"a flag that is a number",
         [](ordered_json& p) { p["cityStorage"]["internalDict"]["values"][1]["camsCollected"][0] = 1; },
         [](ordered_json& p) { p["cityStorage"]["internalDict"]["values"][1]["camsCollected"][0] = false; }},
        {"a flag that is null",
         [](ordered_json& p) { p["cityStorage"]["internalDict"]["values"][0]["mapCollected"][0] = nullptr; },
         [](ordered_json& p) { p["cityStorage"]["internalDict"]["values"][0]["mapCollected"][0] = false; }},
        {"a car record without its colour",
         [](ordered_json& p) { p["carStorage"]["internalDict"]["values"][1].erase("colorId"); },
         [](ordered_json& p) { p["carStorage"]["internalDict"]["values"][1]["colorId"] = 1; }},
        {"a colour that is a text",
         [](ordered_json& p) { p["carStorage"]["internalDict"]["values"][0]["colorId"] = "red"; }, nothing},
        {"a timer that is a number",
         [](ordered_json& p) { p["cityStorage"]["internalDict"]["values"][1]["rewardsTimer"] = 3; }, nothing},
        {"a level that is a text",
         [](ordered_json& p) { p["carStorage"]["internalDict"]["values"][0]["engineLevel"] = "max"; },
         [](ordered_json& p) { p["carStorage"]["internalDict"]["values"][0]["engineLevel"] = 0; }},
    };
    // The edits address positions 1 and 2 directly, so the lists must have these lengths before a
    // case runs.
    ASSERT_EQ(goodCities["keys"].size(), 2u);
    ASSERT_EQ(goodCars["keys"].size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ordered_json damaged = original;
        c.damage(damaged);
        ordered_json expected = original;
        c.expect(expected);
        Engine engine(FixtureOptions("progress"));
        Log::SetConsoleEnabled(false);
        LogCapture log;
        Preferences::SetString("Profile", damaged.dump());
        PlayerProfile& p = GameData::CurrentProfile();
        // Damage inside valid JSON is no reason to refuse the text, so the error for an unreadable
        // profile must stay out.
        EXPECT_FALSE(log.Contains(LogLevel::Error, "The stored profile could not be read"));
        // Whole profiles are compared, so a change in an undamaged record fails the case as well.
        EXPECT_EQ(ordered_json::parse(ToJson(p)), expected);
        // The next save makes nothing of the loss permanent.
        GameData::Save();
        EXPECT_EQ(ordered_json::parse(Preferences::GetString("Profile")), expected);
    }
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace cd::test
