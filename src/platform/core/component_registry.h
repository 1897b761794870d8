#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"

namespace cd {

// How a scene file makes a component of a named type and fills its scene-configured fields.
struct ComponentFactory {
    const ComponentType* type;
    Component* (*add)(GameObject&);
    void (*read)(Component&, JsonReader&);
};

class ComponentRegistry {
public:
    template <class T>
    static bool Register(const char* name) {
        ComponentType& type = TypeOf<T>();
        type.name = name;
        ComponentFactory f{&type, [](GameObject& go) -> Component* { return go.AddComponent<T>(); },
                           [](Component& c, JsonReader& r) {
                               if constexpr (Reflectable<T>) {
                                   static_cast<T&>(c).Reflect(r);
                               }
                           }};
        Add(name, f);
        return true;
    }

    static const ComponentFactory* Find(std::string_view name);
    static std::vector<std::string> Names();

private:
    static void Add(std::string name, ComponentFactory f);
};

// Makes a component type known to scene files under its bare name. Use it in the type's .cpp,
// inside the type's namespace.
#define CD_REGISTER_COMPONENT(T) \
    [[maybe_unused]] static const bool cd_component_registered_##T = ::cd::ComponentRegistry::Register<T>(#T)

}  // namespace cd
