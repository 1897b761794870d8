#pragma once

#include <CLI/CLI.hpp>

namespace cd::app {

// `citydrive play`: the game in a desktop window.
void AddPlayCommand(CLI::App& app);

}  // namespace cd::app
