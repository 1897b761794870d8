/*
 * Gives tests their files, their command runs and their views of the source tree. The folders and
 * the game binary come from paths fixed at build time. RunGame goes through RunShell, and
 * ResourcesWith and ComponentTypesInSources both start from SourceResourcesDir. File helpers throw
 * on failure, while a command that cannot be started comes back as exit code -1.
 */
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace cd::test {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "citydrive-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so templ holds the real folder only
    // after this call.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Without owner rights on the folder its entries could not be removed. The error code keeps
    // both calls from throwing out of a destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& text) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
    // A failed open also leaves the stream failed, so this one check covers it.
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

GameRun RunGame(const std::string& args) { return RunShell(GameBinary().string() + " " + args); }

GameRun RunShell(const std::string& command) {
    std::string cmd = command + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    // A command that exits with 3 gives 3; a shell ended by a signal gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::filesystem::path FixturesDir() { return CITYDRIVE_TEST_FIXTURES; }
std::filesystem::path GameBinary() { return CITYDRIVE_BINARY; }
std::filesystem::path SourceResourcesDir() { return CITYDRIVE_SOURCE_RESOURCES; }

std::filesystem::path ResourcesWith(const TempDir& dir, const std::string& name, const char* text) {
    // The key holds the name and the change, so different changes in one dir get separate copies.
    // Repeating the same change there makes copy throw on files that already exist.
    std::string key = name + (text ? std::string("=") + text : std::string(" removed"));
    std::filesystem::path copy = dir / ("resources-" + std::to_string(std::hash<std::string>()(key)));
    std::filesystem::copy(SourceResourcesDir(), copy, std::filesystem::copy_options::recursive);
    if (text)
        WriteFile(copy / name, text);
    else
        std::filesystem::remove(copy / name);
    return copy;
}

std::set<std::string> ComponentTypesInSources() {
    // Only a line that begins with the macro counts, after optional blanks, so its #define and
    // commented-out uses are passed over.
    static const std::regex registration(R"(^\s*CD_REGISTER_COMPONENT\((\w+)\))");
    std::set<std::string> names;
    for (auto& entry : std::filesystem::recursive_directory_iterator(SourceResourcesDir().parent_path() / "src")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, registration)) names.insert(m[1]);
    }
    return names;
}

cd::EngineOptions FixtureOptions(const std::string& folder) {
    cd::EngineOptions o;
    o.resources = (folder.empty() ? FixturesDir() : FixturesDir() / folder) / "resources";
    return o;
}

}  // namespace cd::test
