#include "app/run_command.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/app_paths.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene_manager.h"
#include "platform/io/preferences.h"

namespace cd::app {
namespace {

// The scene the game boots into; it holds what survives every scene change.
constexpr const char* kStartupScene = "0_Startup";

struct RunOptions {
    int64_t frames = 0;
    double seconds = 10.0;
    std::string dataDir;
    std::string resources;
    std::string summary;
    std::string scene = kStartupScene;
    bool quiet = false;
};

int Run(const RunOptions& o) {
    if (o.frames < 0 || o.seconds < 0 || !std::isfinite(o.seconds)) {
        std::cerr << "--frames and --seconds must not be negative\n";
        return 2;
    }
    if (o.quiet) Log::SetConsoleLevel(LogLevel::Warning);
    EngineOptions eo;
    eo.resources = ResolveResources(o.resources);
    if (!std::filesystem::is_directory(eo.resources)) {
        std::cerr << "no resources folder at " << eo.resources << "\n";
        return 2;
    }
    Engine engine(eo);
    std::filesystem::path dataDir = ResolveDataDir(o.dataDir);
    UsePreferencesIn(dataDir);

    if (!SceneManager::LoadScene(o.scene)) {
        std::cerr << "the start-up scene '" << o.scene << "' could not be loaded\n";
        return 1;
    }
    int64_t frames = o.frames > 0 ? o.frames : static_cast<int64_t>(std::llround(o.seconds / eo.frameStep));
    engine.RunFrames(frames);

    // Settings written during the run without a flush of their own reach the disk now.
    Preferences::Save();

    nlohmann::json summary = {
        {"frames", engine.time().frameCount},
        {"seconds", engine.time().realtime},
        {"scenesLoaded", engine.loadHistory()},
        {"activeScene", engine.activeScene() ? engine.activeScene()->name() : ""},
        {"objects", 0},
        {"dataDir", dataDir.string()},
    };
    size_t objects = 0;
    auto count = [&](Scene& s) { s.Walk([&](GameObject&) { ++objects; }); };
    for (auto& s : engine.scenes()) count(*s);
    count(*engine.persistentScene());
    summary["objects"] = objects;

    std::cout << fmt::format("citydrive ran {} frames ({:.2f} s of game time)\n", engine.time().frameCount,
                             engine.time().time);
    std::cout << "scenes loaded: ";
    for (size_t i = 0; i < engine.loadHistory().size(); ++i)
        std::cout << (i ? ", " : "") << engine.loadHistory()[i];
    std::cout << "\nactive scene: " << summary["activeScene"].get<std::string>() << "\n";
    std::cout << "objects: " << objects << "\n";

    if (!o.summary.empty()) {
        std::ofstream out(o.summary, std::ios::binary | std::ios::trunc);
        out << summary.dump(2) << "\n";
        out.close();
        if (!out) {
            std::cerr << "could not write the summary to " << o.summary << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace

void AddRunCommand(CLI::App& app) {
    auto opts = std::make_shared<RunOptions>();
    CLI::App* run = app.add_subcommand("run", "Start the engine headless and run the game's start-up scene");
    auto* frames = run->add_option("--frames", opts->frames, "Number of frames to run (60 a second)");
    run->add_option("--seconds", opts->seconds, "Seconds of real time to run (default 10)")->excludes(frames);
    run->add_option("--data-dir", opts->dataDir, "Persistent data folder (default: per-user data folder)");
    run->add_option("--resources", opts->resources, "Built-in resources folder");
    run->add_option("--summary", opts->summary, "Also write the summary as JSON to this file");
    run->add_option("--scene", opts->scene, "Scene to boot (default: the start-up scene)");
    run->add_flag("--quiet", opts->quiet, "Only warnings and errors in the log");
    run->callback([opts] {
        int rc = Run(*opts);
        if (rc != 0) throw CLI::RuntimeError(rc);
    });
}

}  // namespace cd::app
