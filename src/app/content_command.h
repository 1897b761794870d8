#pragma once

#include <CLI/CLI.hpp>

namespace cd::app {

// `citydrive content serve DIR --port N`: serves a folder of versioned bundles on 127.0.0.1.
// `citydrive content load NAME`: loads one bundle the way the game does (cache, then server).
void AddContentCommand(CLI::App& app);

}  // namespace cd::app
