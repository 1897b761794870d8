/*
 * Collects the asset kinds the program registers and turns them, once a run, into one list of
 * loaded assets that lookups by id walk through. The table of kinds is only appended to, so the
 * count of kinds already listed is enough to tell which are new. Configs() loads just those, and
 * either takes in the whole batch or rolls it back and rethrows.
 */
#include "utils/configs/config_loader.h"

#include <algorithm>
#include <utility>

#include "platform/core/app_static.h"
#include "platform/core/log.h"

namespace Utils::Configs {

// Kinds belong to the program, not to a run: they outlive every reset.
std::vector<ConfigLoader::Kind>& ConfigLoader::Kinds() {
    // Built on the first call, since registrations run during static initialisation, in no fixed
    // order across source files.
    static std::vector<Kind> kinds;
    return kinds;
}

ConfigLoader::RunState& ConfigLoader::State() {
    static cd::AppStatic<RunState> state;
    return state.get();
}

void ConfigLoader::AddKind(Kind kind) {
    auto& kinds = Kinds();
    for (auto& k : kinds)
        if (k.type == kind.type) return;
    kinds.push_back(std::move(kind));
}

bool ConfigLoader::Inited() { return State().inited; }

void ConfigLoader::LeaveOut(const std::string& resourceName, const std::string& why) {
    auto& leftOut = State().leftOut;
    if (std::find(leftOut.begin(), leftOut.end(), resourceName) != leftOut.end()) return;
    leftOut.push_back(resourceName);
    // The error names the asset first; say it once.
    std::string_view reason = why;
    // For the asset a/b, "a/b: bad id" is cut to "bad id", while "a/b.Reward: bad" stays whole
    // because ": " does not follow the name directly.
    if (const std::string prefix = resourceName + ": "; reason.rfind(prefix, 0) == 0)
        reason.remove_prefix(prefix.size());
    cd::Log::Errorf("Configuration {} is broken and left out of the game: {}", resourceName, reason);
}

const std::vector<ConfigLoader::Entry>& ConfigLoader::Configs() {
    RunState& s = State();
    auto& kinds = Kinds();
    if (s.inited && s.kindsListed == kinds.size()) return s._configs;

    std::vector<std::pair<std::string, const Kind*>> names;
    for (std::size_t k = s.kindsListed; k < kinds.size(); ++k)
        for (auto& n : cd::Resources::NamesOfKind(kinds[k].name, "")) names.emplace_back(std::move(n), &kinds[k]);
    // Sorts the new batch alone; it goes behind the entries already listed.
    std::sort(names.begin(), names.end(), [](auto& a, auto& b) { return a.first < b.first; });

    std::size_t before = s._configs.size();
    try {
        for (auto& [name, kind] : names) {
            try {
                s._configs.push_back(kind->load(name));
            } catch (const cd::ResourceError& e) {
                if (!kind->leftOutWhenBroken) throw;
                LeaveOut(name, e.what());
            }
        }
    } catch (...) {
        // Nothing half-made is kept: the next Load tries the whole listing again.
        s._configs.erase(s._configs.begin() + static_cast<std::ptrdiff_t>(before), s._configs.end());
        throw;
    }
    s.kindsListed = kinds.size();
    s.inited = true;
    return s._configs;
}

}  // namespace Utils::Configs
