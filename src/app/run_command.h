#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "app/career_run.h"
#include "app/front_end.h"

namespace cd::app {

// The scene the game boots into; it holds what survives every scene change.
constexpr const char* kStartupScene = "0_Startup";

struct RunOptions {
    std::string frames;  // as typed, when given; checked when the run starts
    std::string seconds;
    bool framesGiven = false;
    bool secondsGiven = false;
    std::string dataDir;
    std::string resources;
    std::string summary;
    std::string scene = kStartupScene;
    std::string ageAnswer = "none";
    std::string adsSettings;
    std::string systemLanguage;
    int freeRide = -1;  // a city id
    std::string play;   // a play script
    CareerOptions career;
    bool autopilot = true;  // the autopilot drives a free ride
    bool online = false;
    std::string server;  // the room server for --online; empty: the in-process rooms
    std::string room;
    bool quiet = false;

    bool durationGiven() const { return framesGiven || secondsGiven; }
    bool careerRun() const { return career.trackId >= 0 || career.all; }
};

// `citydrive run`: the game's main job, headless.
void AddRunCommand(CLI::App& app);

// The run's options on a command (`run`, and `play` beside its own), and what follows from them
// once the command line is read. Returns false (with the reason printed) when they do not fit.
void AddRunOptions(CLI::App* run, RunOptions& options);
bool ResolveRunOptions(CLI::App* run, RunOptions& options);

// Boots the game and runs it: headless, or shown by the front-end the factory makes once the
// engine runs (then until the window is closed unless --frames or --seconds say otherwise).
// Returns the exit code.
int Run(const RunOptions& options, const FrontEndFactory& frontEnd = {});

}  // namespace cd::app
