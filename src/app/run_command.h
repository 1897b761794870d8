#pragma once

#include <CLI/CLI.hpp>

namespace cd::app {

// `citydrive run`: the game's main job, headless.
void AddRunCommand(CLI::App& app);

}  // namespace cd::app
