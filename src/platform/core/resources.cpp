/*
 * Turns resource names into files under one root folder and keeps parsed JSON assets for reuse.
 * Find screens and resolves a name; Exists, ReadText and Asset build on it, and Asset adds the
 * cache. NamesOfKind walks the tree with List, sends the configuration names through Asset and
 * remembers their kinds. The root, the cache and the kind index share g_state, so SetRoot has to
 * run before the first lookup.
 */
#include "platform/core/resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/app_static.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace cd {
namespace {

struct ResourceState {
    std::filesystem::path root;
    // Map nodes don't move, so an Entry pointer handed out by Asset outlives later insertions; the
    // transparent comparator lets a string_view be looked up without a copy.
    std::map<std::string, Resources::Entry, std::less<>> assets;
    // Kind of every configuration file, read once on the first listing.
    std::optional<std::vector<std::pair<std::string, std::string>>> kinds;
};

AppStatic<ResourceState> g_state;

bool IsConfigFolder(const std::string& rel) {
    return rel.rfind("scenes/", 0) != 0 && rel.rfind("templates/", 0) != 0;
}

std::string ReadWhole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw ResourceError("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

void Resources::SetRoot(std::filesystem::path root) {
    // Starting from a fresh state drops the assets and kinds read under the former root; Entry
    // pointers taken before this are no longer valid.
    g_state.get() = ResourceState{};
    g_state->root = std::move(root);
}

const std::filesystem::path& Resources::Root() { return g_state->root; }

std::optional<std::filesystem::path> Resources::Find(std::string_view name, std::string_view ext) {
    // A leading slash would make the path join discard the root. Two dots are refused anywhere, so
    // a name like a..b is not found either.
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') return std::nullopt;
    std::filesystem::path p = g_state->root / (std::string(name) + std::string(ext));
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
    return std::nullopt;
}

bool Resources::Exists(std::string_view name, std::string_view ext) { return Find(name, ext).has_value(); }

std::string Resources::ReadText(std::string_view name, std::string_view ext) {
    auto p = Find(name, ext);
    if (!p) throw ResourceError("no built-in resource '" + std::string(name) + std::string(ext) + "'");
    return ReadWhole(*p);
}

std::vector<std::string> Resources::List(std::string_view folder, std::string_view ext) {
    std::vector<std::string> out;
    std::filesystem::path dir = g_state->root / std::string(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file() || it->path().extension() != ext) continue;
        std::string rel = std::filesystem::relative(it->path(), g_state->root).generic_string();
        // ext carries its dot: configs/cars/car_0.json has 23 characters, and dropping 5 leaves
        // the 18 of configs/cars/car_0.
        out.push_back(rel.substr(0, rel.size() - ext.size()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A missing file gives null and a broken one throws; neither is cached, since the entry is
// inserted last, so the next call tries the disk again.
Resources::Entry* Resources::Asset(std::string_view name) {
    auto& s = g_state.get();
    auto it = s.assets.find(name);
    if (it != s.assets.end()) return &it->second;
    auto p = Find(name);
    if (!p) return nullptr;
    Json j = ParseJson(ReadWhole(*p), std::string(name) + ".json");
    Entry e;
    if (j.is_object() && j.contains("kind") && j["kind"].is_string()) e.kind = j["kind"].get<std::string>();
    e.json = std::make_shared<const Json>(std::move(j));
    return &s.assets.emplace(std::string(name), std::move(e)).first->second;
}

std::vector<std::string> Resources::NamesOfKind(std::string_view kind, std::string_view folder) {
    auto& s = g_state.get();
    if (!s.kinds) {
        std::vector<std::pair<std::string, std::string>> kinds;
        for (auto& n : List("", ".json")) {
            // Adding the slash also rules out a root file such as scenes.json, whose bare name
            // lacks the prefix.
            if (!IsConfigFolder(n + "/") || !IsConfigFolder(n)) continue;
            Entry* e = nullptr;
            try {
                e = Asset(n);
            } catch (const JsonError& err) {
                // The game cannot run on a broken configuration; anything else that does not
                // read (a text table, a material) is said once here and left out.
                if (n.rfind("configs/", 0) == 0) throw;
                Log::Errorf("Resources: {} is left out: {}", n, err.what());
                continue;
            }
            if (e && !e->kind.empty()) kinds.emplace_back(n, e->kind);
        }
        s.kinds = std::move(kinds);  // only a whole listing is kept
    }
    std::vector<std::string> out;
    // The closing slash keeps folder configs/car from matching configs/cars/car_0.
    std::string prefix = folder.empty() ? "" : std::string(folder) + "/";
    for (auto& [n, k] : *s.kinds)
        if (k == kind && n.rfind(prefix, 0) == 0) out.push_back(n);
    return out;
}

void Resources::Post(std::function<void()> fn) { Engine::Current().Post(std::move(fn)); }

}  // namespace cd
