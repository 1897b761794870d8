#pragma once

#include <filesystem>
#include <string>

#include "platform/io/preferences_store.h"

namespace cd::app {

// Where an installed program at `exe` (PREFIX/bin/citydrive) keeps its resources: PREFIX/share/citydrive.
std::filesystem::path InstalledResources(const std::filesystem::path& exe);

// The built-in resources: the folder given, else the installed copy beside the binary, else, for a
// program still in its build folder, the source tree's resources/. Throws std::runtime_error
// naming where it looked when there are none.
std::filesystem::path ResolveResources(const std::string& given);

// What a command does with the data folder: one that writes makes it when it is missing; one
// that only reads (show, path, export) creates nothing, and takes a missing folder as empty.
enum class DataDirUse { Make, Read };

// The persistent data folder: the one given, else the per-user default. Throws
// std::runtime_error naming the folder when it cannot be had (cannot be made, or is not a
// folder). Needs a running engine: the device settings belong to the run.
std::filesystem::path ResolveDataDir(const std::string& given, DataDirUse use = DataDirUse::Make);

// The preferences store's file in the data folder.
std::filesystem::path PreferencesFile(const std::filesystem::path& dataDir);

// The folder of the career tracks' ghosts in the data folder.
std::filesystem::path GhostsFolder(const std::filesystem::path& dataDir);

// Installs the file-backed preferences store of the data folder for this run.
void UsePreferencesIn(const std::filesystem::path& dataDir,
                      PreferencesStore::Access access = PreferencesStore::Access::ReadWrite);

}  // namespace cd::app
