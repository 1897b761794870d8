#pragma once

#include <CLI/CLI.hpp>

namespace cd::app {

// `citydrive components`: the component type names a scene file or object template may use.
void AddComponentsCommand(CLI::App& app);

}  // namespace cd::app
