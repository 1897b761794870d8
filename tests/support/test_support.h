#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "platform/core/engine.h"

namespace cd::test {

// A fresh folder under the system temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& text);

// What a run of the built game binary printed (standard output and error together) and its exit code.
struct GameRun {
    int exitCode = -1;
    std::string output;
};
// Runs `citydrive ARGS` through the shell, as a person would type it.
GameRun RunGame(const std::string& args);
// Runs a command line through the shell.
GameRun RunShell(const std::string& command);

// The source tree's fixtures folder (tests/fixtures) and the built game binary.
std::filesystem::path FixturesDir();
std::filesystem::path GameBinary();
std::filesystem::path SourceResourcesDir();

// A copy of the game's resources in `dir` with one file replaced by `text`, or removed when
// `text` is null.
std::filesystem::path ResourcesWith(const TempDir& dir, const std::string& name, const char* text);

// The names every CD_REGISTER_COMPONENT in the source tree's src/ registers.
std::set<std::string> ComponentTypesInSources();

// Engine options whose built-in resources are tests/fixtures/<folder>/resources, or
// tests/fixtures/resources without a folder.
cd::EngineOptions FixtureOptions(const std::string& folder = "");

}  // namespace cd::test
