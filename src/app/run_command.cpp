/*
 * Turns the run options into one run of the game and a report on it. AddRunCommand hangs the
 * options on a command; once the line is parsed, ResolveRunOptions notes what was typed and Run
 * does the work: it checks the length, starts the engine, locks the data folder, builds the
 * drivers asked for (free ride, play script, career, online) and steps the engine frame by frame.
 * Drivers act before a step; failures and the age panel are looked at after it. At the end the
 * saves are flushed and the results join one summary. The exit code is 2 for refused options, 1
 * for a failed run, else 0.
 */
#include "app/run_command.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/app_paths.h"
#include "app/career_run.h"
#include "app/command_guard.h"
#include "app/free_ride.h"
#include "app/online_play.h"
#include "app/run_limits.h"
#include "app/scripted_player.h"
#include "app/unowned_listeners.h"
#include "game/game_data.h"
#include "localization/localizator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene_manager.h"
#include "platform/device/device.h"
#include "platform/device/system_language.h"
#include "platform/io/folder_lock.h"
#include "platform/io/preferences.h"
#include "platform/services/ad_service.h"
#include "platform/services/analytics.h"
#include "platform/ui/button.h"
#include "race/ghost_store.h"
#include "scene_flow/scene_loader.h"

namespace cd::app {
namespace {

// A free ride without --frames or --seconds ends when the autopilot is done, or after this long.
constexpr double kFreeRideSeconds = 20 * 60;
// A career run likewise ends when its last result is shown, or after this long.
constexpr double kCareerSeconds = 3 * 60 * 60;
// Online play without --frames or --seconds.
constexpr double kOnlineSeconds = 60;
// Also what --frames 0 falls back to, whatever the kind of run: with a duration option on the line
// Run passes this fallback, not a longer one.
constexpr double kDefaultSeconds = 10;

constexpr double kMaxSeconds = kMaxRunSeconds;

// The frames to run at the frame step, or an error text when --frames or --seconds is not a
// number in range.
struct Duration {
    int64_t frames = 0;
    std::string error;
};

// Seconds become frames by dividing by the frame step and rounding to the nearest: at 60 frames a
// second --seconds 2.5 gives 150, and the year's limit is 1,892,160,000. A frame count above zero
// settles the length; otherwise the seconds given or the fallback do.
Duration ParseDuration(const RunOptions& o, double fallbackSeconds, double frameStep) {
    const auto maxFrames = static_cast<int64_t>(std::llround(kMaxSeconds / frameStep));
    if (o.framesGiven) {
        int64_t frames = -1;
        const char* end = o.frames.data() + o.frames.size();
        auto [at, ec] = std::from_chars(o.frames.data(), end, frames);
        // from_chars stops at the first character that does not fit, so `at != end` is what
        // refuses "10x"; an empty text, a leading space or a plus sign already fails through ec.
        if (ec != std::errc() || at != end || frames < 0 || frames > maxFrames)
            return {0, fmt::format("--frames {}: not a whole number of frames from 0 to {} (a year of them)", o.frames,
                                   maxFrames)};
        // --frames 0 leaves the length to the default.
        if (frames > 0) return {frames, ""};
    }
    double seconds = fallbackSeconds;
    if (o.secondsGiven) {
        const char* end = o.seconds.data() + o.seconds.size();
        auto [at, ec] = std::from_chars(o.seconds.data(), end, seconds);  // whatever the locale says
        // from_chars also reads "inf" and "nan" as numbers. A nan would slip past both
        // comparisons, which are false for it, so isfinite has to stand beside them.
        if (ec != std::errc() || at != end || !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds)
            return {0, fmt::format("--seconds {}: not a number of seconds from 0 to {:.0f} (a year)", o.seconds,
                                   kMaxSeconds)};
    }
    return {static_cast<int64_t>(std::llround(seconds / frameStep)), ""};
}

// The age panel's answer button a person would press, or null.
cd::Button* AgeAnswerButton(const std::string& answer) {
    auto& loader = Game::SceneLoader::_instance;
    if (!loader || answer == "none") return nullptr;
    return answer == "yes" ? loader->ageYesButton.get() : loader->ageNoButton.get();
}

}  // namespace

// The order of the locals matters: they are destroyed in reverse, so the drivers and the front-end
// go before the engine, and the engine before the folder lock. The early returns rely on this too.
int Run(const RunOptions& o, const FrontEndFactory& makeFrontEnd) {
    EngineOptions eo;
    const double fallbackSeconds = o.durationGiven() ? kDefaultSeconds
                                   : o.freeRide >= 0 ? kFreeRideSeconds
                                   : o.careerRun()   ? kCareerSeconds
                                   : o.online        ? kOnlineSeconds
                                                     : kDefaultSeconds;
    Duration duration = ParseDuration(o, fallbackSeconds, eo.frameStep);
    if (!duration.error.empty()) {
        std::cerr << duration.error << "\n";
        return 2;
    }
    if (o.quiet) Log::SetConsoleLevel(LogLevel::Warning);
    eo.resources = ResolveResources(o.resources);
    if (!std::filesystem::is_directory(eo.resources)) {
        std::cerr << "no resources folder at " << eo.resources << "\n";
        return 2;
    }
    std::unique_ptr<FolderLock> lock;  // released after the engine, whose end writes the last save
    Engine engine(eo);
    std::filesystem::path dataDir = ResolveDataDir(o.dataDir);
    std::string lockError;
    // TryLock gives null and a reason on failure. Preferences, analytics and ghosts are pointed at
    // the folder only once the lock is held, so a refused run does not set them up on it.
    if (!(lock = FolderLock::TryLock(dataDir, lockError))) {
        std::cerr << "cannot run on the data folder: " << lockError << "\n";
        return 1;
    }
    UsePreferencesIn(dataDir);
    Analytics::UseFile();  // analytics.jsonl of the data folder
    Game::GhostStore::UseFolder(GhostsFolder(dataDir));
    if (!o.adsSettings.empty()) {
        try {
            AdService::Configure(AdServiceSettings::FromFile(o.adsSettings));
        } catch (const std::exception& e) {
            std::cerr << "--ads-settings: " << e.what() << "\n";
            return 2;
        }
    }
    if (!o.systemLanguage.empty()) {
        auto language = ParseSystemLanguage(o.systemLanguage);
        if (!language) {
            std::cerr << "--system-language: no language named '" << o.systemLanguage << "'\n";
            return 2;
        }
        Device::SetSystemLanguage(*language);
    }

    // The Create functions return null when they refuse and are handed std::cerr for the reason,
    // so only the exit code is left to choose here. A driver not asked for stays null, which the
    // loop below tests.
    std::unique_ptr<FreeRide> freeRide;
    if (o.freeRide >= 0 && !(freeRide = FreeRide::Create(o.freeRide, std::cerr))) return 2;
    std::unique_ptr<ScriptedPlayer> player;
    if (!o.play.empty() && !(player = ScriptedPlayer::Create(o.play, std::cerr))) return 2;
    std::unique_ptr<CareerRun> career;
    if (o.careerRun() && !(career = CareerRun::Create(o.career, std::cout, std::cerr))) return 2;
    if (freeRide) freeRide->SetAutopilot(o.autopilot);
    std::unique_ptr<OnlinePlay> online;
    if (o.online && !(online = OnlinePlay::Create(o.server, o.room, std::cerr))) return 2;
    std::unique_ptr<FrontEnd> frontEnd;
    if (makeFrontEnd && !(frontEnd = makeFrontEnd())) return 1;

    // A scene that cannot load ends the run, whichever it is: a game stuck on its loading window
    // is no run to report on.
    std::string sceneFailure;
    // The callback writes sceneFailure by reference, so the string is declared first and outlives
    // the listeners. Only the first failure is kept; the loop reads it after each step.
    UnownedListeners listeners;
    listeners.Listen(SceneManager::sceneLoadFailed, [&](const std::string& name, const std::string& why) {
        if (sceneFailure.empty()) sceneFailure = fmt::format("the scene '{}' could not be loaded: {}", name, why);
    });
    // This only asks for the scene; the load itself runs in the first step, which is why the loop
    // looks at loadHistory once more when i is 0.
    if (!SceneManager::LoadScene(o.scene)) {
        std::cerr << "the start-up scene '" << o.scene << "' could not be loaded\n";
        return 1;
    }
    // The int64 maximum set below means no limit: the run then leaves the loop by a break or a
    // return, for a script when its BeforeFrame returns false.
    int64_t frames = duration.frames;
    if (player) frames = std::numeric_limits<int64_t>::max();  // the script says when it is over
    // A window stays open until the player closes it.
    if (frontEnd && !o.durationGiven()) frames = std::numeric_limits<int64_t>::max();
    bool agePanelShown = false;
    // Within a frame the front-end may end the run before a driver acts, then the drivers place
    // their input, the engine steps with it, and failures and the age panel are judged on the
    // result.
    for (int64_t i = 0; i < frames; ++i) {
        if (frontEnd && !frontEnd->BeforeFrame()) break;
        if (player && !player->BeforeFrame()) break;
        if (freeRide) {
            // A finished ride ends only a headless run of no given length; otherwise the run goes
            // on until the window closes or the duration is over. The career below follows the
            // same rule.
            if (!o.durationGiven() && !frontEnd && freeRide->Finished()) break;
            freeRide->BeforeFrame();
        }
        if (career) {
            if (!o.durationGiven() && !frontEnd && career->Finished()) break;
            career->BeforeFrame();
        }
        if (online) {
            // A window keeps the wall clock's pace itself; headless, the run keeps it against a server.
            online->BeforeFrame(eo.frameStep, !frontEnd);
            // Headless, a failure ends the run; in a window the player carries on from the menu
            // (the line and the exit code come when the window closes).
            if (!online->failure().empty() && !frontEnd) break;
        }
        engine.Step();
        // The load happens in the first frame; one that failed has said why in the log.
        if (i == 0 && (engine.loadHistory().empty() || engine.loadHistory().front() != o.scene)) {
            std::cerr << "the start-up scene '" << o.scene << "' could not be loaded\n";
            return 1;
        }
        if (!sceneFailure.empty()) {
            std::cerr << Printable(sceneFailure) << "\n";
            return 1;
        }
        auto& loader = Game::SceneLoader::_instance;
        // The panel counts as shown even when nothing answers it. With a play script the click is
        // withheld, as the answer is left to the script's own steps.
        if (loader && loader->ageConsentPanel && loader->ageConsentPanel->activeInHierarchy()) {
            agePanelShown = true;
            // The player answers the question a moment after it appears.
            if (cd::Button* b = player ? nullptr : AgeAnswerButton(o.ageAnswer)) b->Click();
        }
        if (frontEnd && !frontEnd->AfterFrame()) break;
    }
    // The front-end has to report before it is destroyed. Its values wait in `shown` until the
    // summary exists, where they replace entries of the same name.
    nlohmann::json shown = nlohmann::json::object();
    if (frontEnd) frontEnd->Report(shown);
    frontEnd.reset();
    if (online) {
        online->Finish();
        if (!online->failure().empty()) {
            std::cerr << "online: " << online->failure() << "\n";
            return 1;
        }
    }

    // Settings written during the run without a flush of their own reach the disk now.
    Preferences::SaveAndWait();
    Game::GhostStore::WaitForWrites();

    nlohmann::json summary = {
        {"frames", engine.time().frameCount},
        {"seconds", engine.time().realtime},
        {"scenesLoaded", engine.loadHistory()},
        {"activeScene", engine.activeScene() ? engine.activeScene()->name() : ""},
        {"objects", 0},
        {"dataDir", dataDir.string()},
        {"language", std::string(ToString(Localization::Localizator::CurrentLanguage()))},
        {"agePanelShown", agePanelShown},
        {"ads", AdService::RequestKinds()},
        {"notifications", freeRide ? freeRide->notifications() : std::vector<std::string>{}},
        {"money", Game::GameData::CurrentProfile().Money()},
    };
    size_t objects = 0;
    auto count = [&](Scene& s) { s.Walk([&](GameObject&) { ++objects; }); };
    for (auto& s : engine.scenes()) count(*s);
    count(*engine.persistentScene());
    summary["objects"] = objects;
    for (auto& [key, value] : shown.items()) summary[key] = value;

    std::cout << fmt::format("citydrive ran {} frames ({:.2f} s of game time)\n", engine.time().frameCount,
                             engine.time().time);
    std::cout << "scenes loaded: ";
    for (size_t i = 0; i < engine.loadHistory().size(); ++i) std::cout << (i ? ", " : "") << engine.loadHistory()[i];
    std::cout << "\nactive scene: " << summary["activeScene"].get<std::string>() << "\n";
    std::cout << "objects: " << objects << "\n";
    std::cout << "language: " << summary["language"].get<std::string>() << "\n";
    // The first answer is about this run, the second comes from the stored preferences. A later
    // run on the same data folder can therefore print "no, answered yes": the panel did not
    // appear, but AgeConsentAsked and AgeConsent were saved earlier.
    std::cout << "age question asked: " << (agePanelShown ? "yes" : "no");
    if (Preferences::GetBool("AgeConsentAsked", false))
        std::cout << ", answered " << (Preferences::GetBool("AgeConsent", true) ? "yes" : "no");
    std::cout << "\nadvertising: " << (AdService::Requests().empty() ? "not started" : "");
    for (auto& r : AdService::Requests()) std::cout << fmt::format("\n  {:8.2f} s  {} {}", r.time, r.kind, r.detail);
    std::cout << "\n";
    // The drivers write into the summary as well as to the console, so they must report before the
    // file is written below.
    if (freeRide) freeRide->Report(summary, std::cout);
    if (player) player->Report(summary, std::cout);
    if (career) career->Report(summary, std::cout);
    if (online) online->Report(summary, std::cout);

    if (!o.summary.empty()) {
        std::ofstream out(o.summary, std::ios::binary | std::ios::trunc);
        out << summary.dump(2) << "\n";
        // Closing first pushes out the buffered text, so a write that fails only then, as on a
        // full disk, still shows in the stream's state.
        out.close();
        if (!out) {
            std::cerr << "could not write the summary to " << o.summary << "\n";
            return 1;
        }
    }
    // Tested after the summary is written, so a failed career or script still leaves its file
    // behind.
    if (career && career->failed()) return 1;
    return player && player->failed() ? 1 : 0;
}

// CLI11 keeps references to the fields and fills them while parsing, so `options` must outlive the
// command. The order of registration counts: excludes() and get_option() by name throw for an
// option that is not there yet.
void AddRunOptions(CLI::App* run, RunOptions& options) {
    RunOptions* opts = &options;
    auto* frames = run->add_option("--frames", opts->frames, "Number of frames to run (60 a second)");
    run->add_option("--seconds", opts->seconds, "Seconds of real time to run (default 10)")->excludes(frames);
    run->add_option("--data-dir", opts->dataDir, "Persistent data folder (default: per-user data folder)");
    run->add_option("--resources", opts->resources, "Built-in resources folder");
    run->add_option("--summary", opts->summary, "Also write the summary as JSON to this file");
    run->add_option("--scene", opts->scene, "Scene to boot (default: the start-up scene)");
    run->add_option("--age-answer", opts->ageAnswer, "How the player answers the age question: yes, no or none")
        ->check(CLI::IsMember({"yes", "no", "none"}));
    run->add_option("--ads-settings", opts->adsSettings, "JSON file of the advertising stand-in's behaviour");
    run->add_option("--system-language", opts->systemLanguage,
                    "The device language, e.g. Russian (default: from the locale)");
    run->add_option("--free-ride", opts->freeRide,
                    "Once the menu is up, enter city ID for free ride and let an autopilot drive through it "
                    "(runs until it is done unless --frames or --seconds say otherwise)")
        ->check(CLI::NonNegativeNumber);
    // A script carries its own length and answers the age question itself, so the options for
    // those are excluded. Run counts on this when it lifts the frame limit for a player.
    run->add_option("--play", opts->play,
                    "Play a script of player steps (resources/play/*.play; see README) until it ends or a step fails")
        ->excludes(frames)
        ->excludes("--seconds")
        ->excludes("--free-ride")
        ->excludes("--age-answer");
    auto* career = run->add_option("--career", opts->career.trackId,
                                   "Once the menu is up, start career track ID as the career list would, press "
                                   "start and let the autopilot drive it gate by gate")
                       ->check(CLI::NonNegativeNumber);
    auto* careerAll = run->add_flag("--career-all", opts->career.all,
                                    "The whole career: from track 0 on, continue on every finish panel until the "
                                    "menu is back")
                          ->excludes(career);
    // These three go with either career option, which needs() on a single one could not express;
    // ResolveRunOptions checks it after parsing.
    run->add_option("--dawdle", opts->career.dawdle, "With a career run: game seconds the autopilot waits after start");
    run->add_option("--take-extension", opts->career.takeExtension,
                    "With a career run: take 15 more seconds for a rewarded video up to N times");
    run->add_flag("--double-reward", opts->career.doubleReward,
                  "With a career run: double each finish's reward for a rewarded video");
    for (const char* other : {"--free-ride", "--play"}) run->get_option(other)->excludes(career)->excludes(careerAll);
    auto* online = run->add_flag("--online", opts->online,
                                 "Once the menu is up, go through the online lobby into a room and let an autopilot "
                                 "drive to the bonus money (60 s unless --frames or --seconds say otherwise)");
    run->add_option("--server", opts->server,
                    "With --online: the room server, ws://host:port (default: the in-process rooms); frames then "
                    "run in real time")
        ->needs(online);
    run->add_option("--room", opts->room, "With --online: join or create the room of this name (default: join any)")
        ->needs(online);
    // With these exclusions the command line can choose at most one of free ride, script, career
    // and online play, so two drivers do not compete for the car.
    for (const char* other : {"--free-ride", "--play", "--career", "--career-all"})
        online->excludes(run->get_option(other));
    run->add_flag("--quiet", opts->quiet, "Only warnings and errors in the log");
}

// Call it after parsing, as it asks CLI11 how often an option occurred. For example, "--free-ride
// 1 --dawdle 5" is refused: careerRun() is false while --dawdle counts once.
bool ResolveRunOptions(CLI::App* run, RunOptions& options) {
    RunOptions* opts = &options;
    opts->framesGiven = run->get_option("--frames")->count() > 0;
    opts->secondsGiven = run->get_option("--seconds")->count() > 0;
    for (const char* name : {"--dawdle", "--take-extension", "--double-reward"})
        if (!opts->careerRun() && run->count(name) > 0) {
            std::cerr << name << " belongs to a career run: give --career ID or --career-all\n";
            return false;
        }
    return true;
}

// The callback runs after this function has returned, so it holds its own copy of the shared_ptr;
// the fields CLI11 fills live in that same object. Run gets no factory here, which makes it
// headless.
void AddRunCommand(CLI::App& app) {
    auto opts = std::make_shared<RunOptions>();
    CLI::App* run = app.add_subcommand("run", "Start the engine headless and run the game's start-up scene");
    AddRunOptions(run, *opts);
    run->callback([opts, run] {
        if (!ResolveRunOptions(run, *opts)) throw CLI::RuntimeError(2);
        RunGuarded("run", [&] { return Run(*opts); });
    });
}

}  // namespace cd::app
