#pragma once

#include <CLI/CLI.hpp>

namespace cd::app {

// `citydrive bundle pack DIR OUT`: makes a content bundle from a folder.
void AddBundleCommand(CLI::App& app);

}  // namespace cd::app
