/*
 * Checks the scripts that play the game, at three distances from it. The parser tests turn a text
 * into steps and look at the steps or at the error; the tests in this process hand the steps to a
 * ScriptedPlayer and let its BeforeFrame decide whether the Engine takes another Step; the others
 * start the game binary on a script file and judge it by its exit code, its output, the summary
 * JSON and the data folder it leaves behind. The order matters in that last group: the game must
 * have exited before its prefs.json is opened here, and a fresh temporary folder keeps one test's
 * profile out of the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "app/play_script.h"
#include "app/scripted_player.h"
#include "game/player_profile.h"
#include "localization/localizator.h"
#include "platform/core/engine.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/device/culture.h"
#include "platform/io/preferences.h"
#include "platform/io/preferences_store.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/vehicle/mobile_controls.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "support/test_support.h"
#include "ui/windows/shop/shop_pop_up.h"

namespace cd::test {
namespace {

using app::ParsePlayScript;
using app::PlayScriptError;
using app::PlayStep;
using ::testing::HasSubstr;

TEST(PlayScript, StepsParseWithTheirTargetsAndDeadlines) {
    // Nine script lines give seven steps, because the comment and the blank line under it yield
    // none. Text in double quotes is something seen on the screen, a bare word is an object path,
    // and the word `path` lets a path be quoted when it has a space in it.
    auto steps = ParsePlayScript(
        "# comment\n\n"
        "tap \"Select \\\"mode\\\"\" within 3   # trailing comment\n"
        "tap Navigation/Sections/Shop\n"
        "tap path \"Main Camera/Lens\"\n"
        "hold throttle 1 steer -0.5 for 2\n"
        "wait until window Settings\n"
        "expect no popup ShopPopUp\n"
        "autopilot\n",
        "t.play");
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0].target, PlayStep::Target::Text);
    EXPECT_EQ(steps[0].subject, "Select \"mode\"");
    EXPECT_EQ(steps[0].deadline, 3.0);
    // The step keeps its source text for messages and the summary, with the quotes and backslashes
    // as written but without the trailing comment and the blanks before it.
    EXPECT_EQ(steps[0].line, "tap \"Select \\\"mode\\\"\" within 3");
    EXPECT_EQ(steps[0].lineNumber, 3);
    EXPECT_EQ(steps[1].target, PlayStep::Target::Path);
    // A step without `within` gets a deadline of 10 seconds.
    EXPECT_EQ(steps[1].deadline, 10.0);
    EXPECT_EQ(steps[2].subject, "Main Camera/Lens");
    EXPECT_FLOAT_EQ(steps[3].throttle, 1.0f);
    EXPECT_FLOAT_EQ(steps[3].steer, -0.5f);
    EXPECT_EQ(steps[3].seconds, 2.0);
    EXPECT_EQ(steps[4].target, PlayStep::Target::Window);
    EXPECT_TRUE(steps[5].negated);
    // With no `for`, the autopilot has no set length and runs until it is done.
    EXPECT_TRUE(steps[6].untilDone);
}

TEST(PlayScript, ALineThatIsNoStepIsAnErrorNamingItsLine) {
    struct Case {
        const char* line;
        const char* why;
    };
    // The cases cover an unknown verb, a missing or unclosed argument, numbers that are malformed
    // or out of range, names that do not exist, and words left over after a complete step. `brake
    // -1` is refused although `steer -0.5` parses above: steering has two directions, braking one.
    for (const Case& c :
         {Case{"fly away", "unknown step 'fly'"}, Case{"tap", "tap what?"}, Case{"tap \"open", "not closed"},
          Case{"wait soon", "must be a number"}, Case{"wait -1", "must not be negative"},
          Case{"wait until window Lobby", "no window 'Lobby'"}, Case{"expect popup Sparkles", "no pop-up 'Sparkles'"},
          Case{"hold brake -1 for 2", "brake runs from 0 to 1"}, Case{"hold for 2", "which control"},
          Case{"age maybe", "yes or no"}, Case{"page List sideways", "next or the previous"},
          Case{"expect \"x\" now", "unexpected 'now'"}, Case{"enter city 0", "unknown step 'enter'"}}) {
        try {
            ParsePlayScript(std::string("wait 1\n") + c.line + "\n", "bad.play");
            // Reached only when the parser accepted the line, since a throw skips it.
            ADD_FAILURE() << c.line << " parsed";
        } catch (const PlayScriptError& e) {
            EXPECT_THAT(e.what(), HasSubstr("bad.play:2: ")) << c.line;
            EXPECT_THAT(e.what(), HasSubstr(c.why)) << c.line;
        }
    }
    // A script of nothing but comments is an error as well, not an empty run that succeeds.
    EXPECT_THROW(ParsePlayScript("# nothing\n", "empty.play"), PlayScriptError);
}

// The player in this process, on the game's own menu.
class PlayerInMenu : public ::testing::Test {
protected:
    // The scripts look for English texts such as GARAGE, so culture and language are fixed before
    // the menu loads, whatever the machine running the tests is set to. Two frames then pass
    // before a script starts.
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        Culture::SetCurrent(Culture::EnglishUnitedStates());
        Localization::Localizator::SetLanguage(SystemLanguage::English);
        SceneManager::LoadScene("1_Menu");
        engine.RunFrames(2);
    }
    // The console switch is shared by the whole process, so it has to be turned back on for the
    // tests that follow.
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // Runs a script to its end or its first failed step and returns the record of the steps taken.
    // Parser and player are new for each call, but the engine is the fixture's, so a second call
    // goes on from the screen the first one left. `ok` says whether the run is meant to succeed;
    // on a mismatch the whole record is printed.
    nlohmann::json Play(const std::string& script, bool ok) {
        app::ScriptedPlayer player(ParsePlayScript(script, "test.play"));
        while (player.BeforeFrame()) engine.Step();
        EXPECT_EQ(player.failed(), !ok) << player.steps().dump(2);
        return player.steps();
    }

    // GoogleTest builds the fixture anew for each test, so each one starts with its own engine.
    Engine engine;
};

TEST_F(PlayerInMenu, ATapOnAHiddenOrCoveredButtonDoesNothing) {
    // A tap that reaches nothing is not a failed step: the script goes on, and the record shows
    // null under `tapped` where the path of the button would be.
    auto steps = Play(
        "tap MenuCanvas/Windows/Settings/Rows/Sound/Left\n"
        "tap MenuCanvas/Windows/Settings/Rows/Sound/Apply\n"
        "expect window Garage\n",
        true);
    EXPECT_TRUE(steps[1]["tapped"].is_null()) << "the settings window is hidden";
    // The default of -1 tells a missing key apart from a stored 1, so this also shows that tapping
    // the hidden arrow and Apply left the stored volume alone.
    EXPECT_EQ(Preferences::GetInt("SoundVolume", -1), 1);

    // The pop-up is opened directly, not by a tap, so the script finds it already lying over the
    // navigation bar.
    UI::Windows::Shop::ShopPopUp::Show();
    steps =
        Play("tap Navigation/Sections/Shop\nexpect window Garage\nexpect popup ShopPopUp\nexpect no \"Shop\"\n", true);
    // The same tap is tried twice, here with the pop-up shown and below with it hidden. Only the
    // second one reaches the button, which pins the cause on the pop-up and not on a wrong path.
    EXPECT_TRUE(steps[0]["tapped"].is_null()) << "the pop-up over the bar took it";
    EXPECT_EQ(steps[0]["screen"]["popups"], nlohmann::json({"ShopPopUp"}));

    UI::Windows::Shop::ShopPopUp::Hide();
    steps = Play("tap Navigation/Sections/Shop\nexpect window Shop\n", true);
    EXPECT_EQ(steps[0]["tapped"], "Navigation/Sections/Shop");
}

TEST_F(PlayerInMenu, AWaitPastItsDeadlineFailsWithTheScreenAndStopsTheScript) {
    auto steps = Play("wait until \"SHOP\" within 1\ntap \"Shop\"\n", false);
    // Two steps were written and one is recorded: the failed wait is the last entry, and the tap
    // after it leaves no trace.
    ASSERT_EQ(steps.size(), 1u) << "the run stops at the failed step";
    EXPECT_EQ(steps[0]["result"], "failed");
    EXPECT_EQ(steps[0]["step"], "wait until \"SHOP\" within 1");
    EXPECT_THAT(steps[0]["error"].get<std::string>(), HasSubstr("not shown within 1 s"));
    // A failed step carries what was on the screen at that moment, windows and texts, so the cause
    // can be read from the summary without running the script again.
    EXPECT_EQ(steps[0]["screen"]["windows"], nlohmann::json({"Garage"}));
    EXPECT_THAT(steps[0]["screen"]["texts"].dump(), HasSubstr("GARAGE"));
}

// A hold presses the on-screen controls as fingers would, wherever they are drawn; a value no
// button gives (half a turn) goes to the car as a stick's would.
TEST(ScriptedHold, FullPressesGoThroughTheOnScreenControlsAndTheRestToTheCar) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    GameObject* body = GameObject::Create("Car");
    body->AddComponent<Rigidbody>();
    auto* box = body->AddComponent<BoxCollider>();
    // The box is 1.4 high with its centre at 0.7, so its underside lies at 0.7 - 1.4 / 2 = 0,
    // level with the car's origin.
    box->SetSize({1.8f, 1.4f, 4.2f});
    box->SetCenter({0.0f, 0.7f, 0.0f});
    auto* car = body->AddComponent<VehicleCar>();
    // Neither the controls nor the player is given a pointer to this car; registering it as the
    // player's vehicle is the only link set up here, so it comes before the controls are made.
    VehicleRegistry::RegisterPlayerVehicle(car);
    auto* controls = Templates::Instantiate("MobileControls")->GetComponent<MobileControls>();
    ASSERT_NE(controls, nullptr);
    engine.Step();

    // Plays a script on the shared car and returns the step record with the last input the car had
    // while the throttle or the left button was down. That input stays zero if neither was
    // pressed. Speed carries over from one call to the next.
    auto play = [&](const std::string& script) {
        app::ScriptedPlayer player(ParsePlayScript(script, "hold.play"));
        VehicleInput whileHeld{};
        while (player.BeforeFrame()) {
            engine.Step();
            // Sampled after the engine has stepped, so it is the input of a frame in which the
            // press had its effect. Later samples overwrite earlier ones, so for a script with two
            // holds the second one is what remains.
            if (controls->throttle->pressed() || controls->left->pressed()) whileHeld = car->input();
        }
        EXPECT_FALSE(player.failed()) << player.steps().dump(2);
        return std::make_pair(player.steps(), whileHeld);
    };
    // A full throttle has a pedal to press, half a turn has no button, so the first hold lists one
    // control only. The second steers fully left, which the left button gives.
    auto [steps, held] = play("hold throttle 1 steer 0.5 for 1\nhold steer -1 for 0.5\n");
    EXPECT_EQ(steps[0]["held"], nlohmann::json({"MobileControls/Throttle"}));
    EXPECT_EQ(steps[1]["held"], nlohmann::json({"MobileControls/Left"}));
    EXPECT_FLOAT_EQ(held.steer, -1.0f) << "the last press held: the left button";
    EXPECT_GT(car->speed(), 5.0f) << "the throttle pedal drove it";
    // After the script both controls must be up again; a press left over would go on driving the
    // car in the runs below.
    EXPECT_FALSE(controls->throttle->pressed());
    EXPECT_FALSE(controls->left->pressed());
    EXPECT_EQ(car->input().throttle, 0.0f) << "let go after the step";

    // Only the pedal is down during this hold, yet the sampled input has both values, 1 from the
    // pedal and 0.5 handed straight to the car.
    auto [first, half] = play("hold throttle 1 steer 0.5 for 0.5\n");
    EXPECT_FLOAT_EQ(half.throttle, 1.0f);
    EXPECT_FLOAT_EQ(half.steer, 0.5f);

    // Covered by a pop-up, the pedal takes no press and the car no throttle.
    GameObject* popup = GameObject::Create("PopUp");
    // Sorting order 10 puts this canvas above the controls, and a plain image on it, with no
    // button, is enough to take the press.
    popup->AddComponent<Canvas>()->SetSortingOrder(10);
    GameObject::Create("Dim", popup)->AddComponent<Image>();
    // The runs before this one left the car moving. Without the stop its old speed could break the
    // limit of 0.5 below even though the covered pedal did nothing.
    car->Stop();
    auto [covered, none] = play("hold throttle 1 for 0.5\n");
    // The pedal that was asked for but not reached still has its place in the list, as null.
    EXPECT_EQ(covered[0]["held"], nlohmann::json::array({nullptr}));
    EXPECT_LT(car->speed(), 0.5f);
    Log::SetConsoleEnabled(true);
}

// The shipped scripts, as a person would run them: a fresh data folder, an English locale, no
// flag but --play.
nlohmann::json RunScript(const TempDir& dir, const std::string& name) {
    ::setenv("LC_ALL", "en_US.UTF-8", 1);  // the game inherits it
    auto summary = dir / (name + ".json");
    GameRun r = RunGame("run --quiet --play " + (SourceResourcesDir() / "play" / (name + ".play")).string() +
                        " --data-dir " + (dir / "data").string() + " --summary " + summary.string());
    // An EXPECT and not an ASSERT, because ASSERT needs a function that returns nothing. After a
    // bad exit the summary is therefore still read.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return nlohmann::json::parse(ReadFile(summary));
}

// Compares whole texts, with case: "Map" is not found in a list that only has "Map fragments". An
// empty or null list gives false.
bool Has(const nlohmann::json& texts, const std::string& text) {
    for (auto& t : texts)
        if (t == text) return true;
    return false;
}

TEST(ShippedPlayScripts, TheMenuWalkShowsEverySectionWithItsCounter) {
    TempDir dir;
    auto summary = RunScript(dir, "menu_walk");
    std::set<std::string> seen;
    for (auto& step : summary["steps"]) {
        EXPECT_EQ(step["result"], "ok") << step["step"];
        auto& screen = step["screen"];
        // Steps recorded with no window or with more than one are passed over, since the counters
        // below can only be tied to a single window.
        if (screen["windows"].size() != 1) continue;
        std::string w = screen["windows"][0];
        seen.insert(w);
        bool map = w == "Map" || w == "Career" || w == "ModeSelection" || w == "Multiplayer";
        // Compared both ways: the counter has to be there on the four windows that concern maps
        // and must be absent from the others.
        EXPECT_EQ(Has(screen["texts"], "Map fragments"), map) << w;
        EXPECT_EQ(Has(screen["texts"], "Car parts"), w == "Garage") << w;
    }
    // Set equality means that the walk reached all seven windows and no window of another name
    // turned up.
    EXPECT_EQ(seen,
              (std::set<std::string>{"Garage", "ModeSelection", "Career", "Map", "Multiplayer", "Settings", "Shop"}));
}

TEST(ShippedPlayScripts, TheSettingsScriptStoresItsChoicesAndShowsRussianOnTheWay) {
    TempDir dir;
    auto summary = RunScript(dir, "settings");
    bool russian = false;
    // The stored language at the end is English again, so Russian can only be caught in the
    // screens recorded along the way.
    for (auto& step : summary["steps"]) russian |= Has(step["screen"]["texts"], "НАСТРОЙКИ");
    EXPECT_TRUE(russian);
    // In prefs.json each entry is an object whose key gives the type of the value, `int` or `text`
    // here, so these lines check the type as well as the value.
    auto prefs = nlohmann::json::parse(ReadFile(dir / "data" / "prefs.json"))["entries"];
    EXPECT_EQ(prefs["sLang"]["int"], 0);
    EXPECT_EQ(prefs["SoundVolume"]["int"], 0);
    EXPECT_EQ(prefs["sHumans"]["int"], 1);
    EXPECT_EQ(prefs["sQuality"]["int"], 1);
    EXPECT_EQ(prefs["MusicPlayer.IsPlaying"]["int"], 1);
    EXPECT_EQ(prefs["lang"]["text"], "English");
}

TEST(ShippedPlayScripts, FreeRidePausesLeavesAndComesBackToTheGarage) {
    TempDir dir;
    auto summary = RunScript(dir, "free_ride");
    // The list is compared in order and with repeats, so the second menu and Garage prove the way
    // back from the city.
    EXPECT_EQ(summary["scenesLoaded"], nlohmann::json({"0_Startup", "1_Menu", "Garage", "City_0", "1_Menu", "Garage"}));
    bool paused = false;
    // True only for a step whose one open pop-up is Pause; a second pop-up beside it would not
    // count.
    for (auto& step : summary["steps"]) paused |= step["screen"]["popups"] == nlohmann::json({"Pause"});
    EXPECT_TRUE(paused);
    EXPECT_EQ(summary["steps"].back()["screen"]["windows"], nlohmann::json({"Garage"}));
    // A new profile starts with 100, so anything above that was earned during the ride.
    EXPECT_GT(summary["money"].get<int>(), 100) << "the autopilot picked something up";
}

TEST(ShippedPlayScripts, ATapOnATextThatNeverShowsFailsTheRunNamingTheStep) {
    TempDir dir;
    // `age yes` answers the question a fresh data folder brings up. The last tap is there to show
    // that nothing runs after the failed step.
    WriteFile(dir / "missing.play", "age yes\nwait until \"GARAGE\"\ntap \"Race now\" within 2\ntap \"Shop\"\n");
    auto summaryFile = dir / "s.json";
    GameRun r = RunGame("run --quiet --play " + (dir / "missing.play").string() + " --data-dir " +
                        (dir / "data").string() + " --summary " + summaryFile.string());
    // Exit code 1 means a step failed while running; a script that does not parse gives 2, as
    // further down.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.output, HasSubstr("step 3 failed (line 3: tap \"Race now\" within 2)"));
    EXPECT_THAT(r.output, HasSubstr("no visible text \"Race now\" within 2 s"));
    EXPECT_THAT(r.output, HasSubstr("the screen showed windows [Garage]"));
    // The summary is written for a failed run too, and holds the two good steps and the failed
    // one.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(summaryFile))["steps"].size(), 3u);

    WriteFile(dir / "bad.play", "age yes\nswim\n");
    GameRun bad = RunGame("run --play " + (dir / "bad.play").string() + " --data-dir " + (dir / "data").string());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_THAT(bad.output, HasSubstr("bad.play:2: unknown step 'swim'"));
    EXPECT_NE(RunGame("run --play " + (dir / "bad.play").string() + " --free-ride 0").exitCode, 0);
}

// Scripts as users write and save them, through the command line: every wait bounded as a run
// is, Windows line ends and an encoding mark read as the same script, nothing of the script that
// would act on the terminal printed raw, and no more steps than a run can keep a record of.
TEST(ShippedPlayScripts, ScriptsAreBoundedReadAsSavedAndEchoedSafely) {
    TempDir dir;
    // Writes the script and runs it in a data folder named after it, so that differently named
    // scripts share no profile. `timeout` ends a run after 120 seconds with a status of its own,
    // 124, so a hang shows up as a wrong exit code instead of stalling the tests.
    auto play = [&](const std::string& name, const std::string& text, const std::string& more = "") {
        WriteFile(dir / name, text);
        return RunShell("timeout 120 " + GameBinary().string() + " run --quiet --play " + (dir / name).string() +
                        " --data-dir " + (dir / ("data-" + name)).string() + more);
    };
    struct Bad {
        std::string step;
        std::string says;
    };
    // The limit is 365 * 24 * 3600 = 31,536,000 seconds. 31536001 is the first whole number past
    // it, and 1e300 stands for values far outside any clock. Each kind of step that takes a time
    // has its own wording for the same bound.
    const Bad tooLong[] = {
        {"wait 1e300", "the seconds to wait is at most 31536000 (a year)"},
        {"wait 31536001", "the seconds to wait is at most 31536000"},
        {"wait until \"GARAGE\" within 1e300", "the deadline (seconds after `within`) is at most 31536000"},
        {"tap \"Shop\" within 1e300", "the deadline (seconds after `within`) is at most 31536000"},
        {"hold throttle 1 for 1e300", "the seconds to hold is at most 31536000"},
        {"autopilot for 1e300", "the seconds is at most 31536000"},
        {"autopilot within 1e300", "the deadline (seconds after `within`) is at most 31536000"},
    };
    for (const Bad& b : tooLong) {
        SCOPED_TRACE(b.step);
        GameRun r = play("long.play", "age yes\n" + b.step + "\n");
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_THAT(r.output, HasSubstr("long.play:2: " + b.says));
    }
    // A year itself is fine: the script parses (and the failing step after it ends the run first).
    GameRun year = play("year.play", "age yes\nexpect \"no such text\"\nwait 31536000\n");
    // Exit code 1 and not 2 is the point here: the script was accepted with the limit itself in
    // it, then stopped at its second step, so the year is not waited for.
    EXPECT_EQ(year.exitCode, 1) << year.output;

    auto summary = dir / "s.json";
    // The first three bytes are the UTF-8 byte order mark. If it were not skipped, the first line
    // would no longer begin with `#` and would be read as an unknown step.
    GameRun saved = play("saved.play", "\xEF\xBB\xBF# saved on another desk\r\nage yes\r\nwait until \"GARAGE\"\r\n",
                         " --summary " + summary.string());
    EXPECT_EQ(saved.exitCode, 0) << saved.output;
    auto steps = nlohmann::json::parse(ReadFile(summary))["steps"];
    ASSERT_EQ(steps.size(), 2u);
    // The comparison is exact, so a carriage return left at the end of the step's text would fail
    // it.
    EXPECT_EQ(steps[0]["step"], "age yes");
    EXPECT_EQ(steps[1]["step"], "wait until \"GARAGE\"");

    // Escape and carriage return from the script reach the terminal written out, in a line that is
    // not a step and in a step that fails.
    GameRun notStep = play("esc.play", "age yes\nswim\x1b[2J\n");
    EXPECT_EQ(notStep.exitCode, 2);
    // The expected text has a backslash and an `e`, two printable characters, where the script had
    // the single escape byte.
    EXPECT_THAT(notStep.output, HasSubstr("unknown step 'swim\\e[2J'"));
    GameRun failed = play("esc2.play", "age yes\nexpect \"\x1b[31mred\rtext\"\n");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_THAT(failed.output, HasSubstr("expect \"\\e[31mred\\rtext\""));
    for (const GameRun* r : {&notStep, &failed}) {
        EXPECT_EQ(r->output.find('\x1b'), std::string::npos) << r->output;
        EXPECT_EQ(r->output.find('\r'), std::string::npos);
    }

    // One step more than a run keeps is refused before anything runs.
    std::string many = "age yes\n";
    for (size_t i = 1; i <= app::kMaxPlayScriptSteps; ++i) many += "wait 0\n";
    GameRun tooMany = play("many.play", many);
    EXPECT_EQ(tooMany.exitCode, 2);
    EXPECT_THAT(tooMany.output, HasSubstr("many.play:10001: more than 10000 steps"));
}

// The stored profile of a finished run, read as the game reads it.
struct StoredGame {
    // Reads the text once and offers it in three forms: as stored, as plain JSON and as the game's
    // own profile. A missing profile is reported by the EXPECT, after which parsing the empty text
    // throws and ends the test. The store is opened when this is built, so build it after the run.
    explicit StoredGame(const std::filesystem::path& dataDir) : store(dataDir / "prefs.json") {
        text = store.GetString("Profile");
        EXPECT_FALSE(text.empty());
        json = nlohmann::json::parse(text);
        FromJson(text, profile);
    }
    PreferencesStore store;
    std::string text;
    nlohmann::json json;
    Game::PlayerProfile profile;
};

int Flags(const std::vector<bool>& list) { return static_cast<int>(std::count(list.begin(), list.end(), true)); }

TEST(ShippedPlayScripts, TheMoneyLoopBuysTunesAndPaintsCarOneAndDrivesItIntoTheCity) {
    TempDir dir;
    auto summary = RunScript(dir, "buy_and_tune");
    EXPECT_EQ(summary["scenesLoaded"],
              nlohmann::json({"0_Startup", "1_Menu", "Garage", "City_0", "1_Menu", "Garage", "City_0"}));
    Engine engine;
    StoredGame stored(dir / "data");
    Game::Car& car = stored.profile.CarStorage()[1];
    EXPECT_TRUE(car.IsBought());
    EXPECT_EQ(car.EngineLevel(), 1);
    EXPECT_EQ(car.ColorId(), 3);
    EXPECT_EQ(stored.profile.CurrentCarId(), 1);
    // Everything city 0 paid, less the car (3,000), its engine (450) and its paint (300).
    Game::City& city = stored.profile.CityStorage()[0];
    // A money pick-up pays 200, the other three kinds 100 each. With 20 money pick-ups and nothing
    // else this gives 4,000, and the check below expects 100 + 4,000 - 3,750 = 350 left.
    int earned = 200 * Flags(city.MoneyCollectedArr()) +
                 100 * (Flags(city.MapCollectedArr()) + Flags(city.CarCollectedArr()) + Flags(city.CamsCollectedArr()));
    EXPECT_GT(Flags(city.MoneyCollectedArr()), 0);
    EXPECT_EQ(stored.profile.Money(), 100 + earned - 3750);
}

TEST(ShippedPlayScripts, TheVideoLoopRentsCityOneForSixHoursThroughTheRewardPopUp) {
    TempDir dir;
    auto summary = RunScript(dir, "rent_city");
    EXPECT_EQ(summary["scenesLoaded"].back(), "City_1");
    bool popup = false;
    for (auto& step : summary["steps"]) popup |= step["screen"]["popups"] == nlohmann::json({"RewardPopup"});
    EXPECT_TRUE(popup);
    auto ads = summary["ads"].get<std::vector<std::string>>();
    // One ad for each of the five rewards the city counts below, so no reward was given without
    // its ad.
    EXPECT_EQ(std::count(ads.begin(), ads.end(), "rewarded"), 5);
    Engine engine;
    Culture::SetCurrent(Culture::EnglishUnitedStates());  // the culture the run wrote its date in
    StoredGame stored(dir / "data");
    Game::City& city = stored.profile.CityStorage()[1];
    EXPECT_EQ(city.RewardsWatched(), 5);
    EXPECT_TRUE(city.IsAvailable());
    // The stored flag is false while IsAvailable says true: the city is open because of the
    // running timer and not because it was bought.
    EXPECT_THAT(stored.text, HasSubstr(R"({"id":1,"isAvailable":false,"rewardsWatched":5,)")) << "rented, not bought";
    // An ASSERT, as the next line dereferences the remaining time. More than 5 h 55 min left of
    // six hours means that the rent began less than five minutes ago.
    ASSERT_TRUE(city.RewardsTimer().IsActive()) << stored.text;
    EXPECT_GT(*city.RewardsTimer().Remaining(), std::chrono::hours(5) + std::chrono::minutes(55));
    EXPECT_EQ(stored.profile.CurrentCityId(), 1);

    // The run's analytics events are in the data folder, one JSON object a line.
    std::vector<std::string> events;
    std::istringstream lines(ReadFile(dir / "data" / "analytics.jsonl"));
    // A line that is not JSON makes the parser throw, so this loop also checks the format of the
    // log.
    for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line)["name"]);
    EXPECT_EQ(std::count(events.begin(), events.end(), "FreeRide map 1: BuyWithRewards"), 1)
        << ::testing::PrintToString(events);
}

TEST(ShippedPlayScripts, TheCareerLoopFinishesTrackZeroAndOpensTrackOne) {
    TempDir dir;
    auto summary = RunScript(dir, "career");
    EXPECT_EQ(summary["scenesLoaded"],
              nlohmann::json({"0_Startup", "1_Menu", "Garage", "City_0", "City_0", "1_Menu", "Garage"}));
    PreferencesStore store(dir / "data" / "prefs.json");
    EXPECT_EQ(store.GetInt("track_0_complete", 0), 1);
    // The default of 0 makes a missing time fail here instead of passing the limit on the next
    // line.
    EXPECT_GT(store.GetFloat("track_0_best_time", 0), 0.0f);
    EXPECT_LT(store.GetFloat("track_0_best_time", 0), 45.0f) << "within the time limit";
    EXPECT_EQ(store.GetInt("track_1_complete", 0), 0);
    EXPECT_THAT(store.GetString("Profile"), HasSubstr(R"("money":400)")) << "100 and the reward of 300";
}

// A player with one coin too few for car 1 (3,000) taps buy: the shop pop-up, nothing bought.
TEST(ShippedPlayScripts, OneCoinTooFewShowsTheShopAndLeavesTheProfileAsItWas) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data");
    // The text is kept because the last check compares it byte for byte: even a save with equal
    // values but another layout or more fields would count as a change.
    const std::string profile = R"({"money":2999,"gold":0,"currentCarId":0,"currentCityId":0})";
    {
        // The age answer is stored here, so the script below needs no `age yes`. The braces close
        // this store before the game opens the same file.
        PreferencesStore store(dir / "data" / "prefs.json");
        store.SetInt("AgeConsentAsked", 1);
        store.SetInt("AgeConsent", 1);
        store.SetString("Profile", profile);
        ASSERT_TRUE(store.Flush());
    }
    WriteFile(dir / "short.play",
              "wait until \"GARAGE\"\n"
              "tap MenuCanvas/Windows/Garage/Select/Right\n"
              "tap \"Unlock\"\n"
              "expect \"3,000\"\n"
              "tap \"Buy\"\n"
              "wait 1\n");
    auto summaryFile = dir / "s.json";
    GameRun r = RunGame("run --quiet --play " + (dir / "short.play").string() + " --data-dir " +
                        (dir / "data").string() + " --summary " + summaryFile.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    auto summary = nlohmann::json::parse(ReadFile(summaryFile));
    // The screen of the last step is the one that counts; the `wait 1` after the tap gives the
    // pop-up time to come up.
    EXPECT_EQ(summary["steps"].back()["screen"]["popups"], nlohmann::json({"ShopPopUp"}));
    EXPECT_EQ(PreferencesStore(dir / "data" / "prefs.json").GetString("Profile"), profile);
}

}  // namespace
}  // namespace cd::test
