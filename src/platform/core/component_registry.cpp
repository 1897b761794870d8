/*
 * Maps names from scene files to component factories and "Type.Method" strings to actions. The
 * registration macros fill both tables during static initialization, and lookups return pointers
 * into them, or null for an unknown name.
 */
#include "platform/core/component_registry.h"

#include <map>
#include <stdexcept>

namespace cd {
namespace {
// A function-local static is ready for whichever registration runs first. Map nodes do not move,
// so pointers returned by Find stay valid as more types are added.
std::map<std::string, ComponentFactory, std::less<>>& Table() {
    static std::map<std::string, ComponentFactory, std::less<>> table;
    return table;
}
std::map<std::string, ComponentAction, std::less<>>& Actions() {
    static std::map<std::string, ComponentAction, std::less<>> actions;
    return actions;
}
}  // namespace

void ComponentRegistry::AddAction(std::string name, ComponentAction a) {
    Actions().insert_or_assign(std::move(name), a);
}

const ComponentAction* ComponentRegistry::FindAction(std::string_view qualifiedName) {
    auto it = Actions().find(qualifiedName);
    return it == Actions().end() ? nullptr : &it->second;
}

void ComponentRegistry::Add(std::string name, ComponentFactory f) {
    // Registering the same type twice keeps the first factory; only a different type under a taken
    // name throws.
    auto [it, inserted] = Table().emplace(name, f);
    if (!inserted && it->second.type != f.type) throw std::logic_error("two component types registered as " + name);
}

const ComponentFactory* ComponentRegistry::Find(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [n, f] : Table()) out.push_back(n);
    return out;
}

}  // namespace cd
