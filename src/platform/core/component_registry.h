#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"
#include "platform/core/json_value_writer.h"

namespace cd {

// A public operation of a component type without arguments that scene files may bind to a
// button ("Game.Pause"). `accepts` says whether a component is of the type (or derived from it).
struct ComponentAction {
    bool (*accepts)(Component&);
    void (*invoke)(Component&);
};

// How a scene file makes a component of a named type and fills its scene-configured fields, and
// how a copy of an object (Instantiate) writes them out again.
struct ComponentFactory {
    const ComponentType* type;
    Component* (*add)(GameObject&);
    void (*read)(Component&, JsonReader&);
    void (*write)(Component&, JsonValueWriter&);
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
                           },
                           [](Component& c, JsonValueWriter& w) {
                               if constexpr (Reflectable<T>) {
                                   static_cast<T&>(c).Reflect(w);
                               }
                           }};
        Add(name, f);
        return true;
    }

    static const ComponentFactory* Find(std::string_view name);
    static std::vector<std::string> Names();

    template <class T, void (T::*Method)()>
    static bool RegisterAction(const char* typeName, const char* method) {
        AddAction(std::string(typeName) + "." + method,
                  ComponentAction{[](Component& c) { return dynamic_cast<T*>(&c) != nullptr; },
                                  [](Component& c) { (dynamic_cast<T&>(c).*Method)(); }});
        return true;
    }
    // "Type.Method", or null.
    static const ComponentAction* FindAction(std::string_view qualifiedName);

private:
    static void Add(std::string name, ComponentFactory f);
    static void AddAction(std::string name, ComponentAction a);
};

// Makes a component type known to scene files under its bare name. Use it in the type's .cpp,
// inside the type's namespace.
#define CD_REGISTER_COMPONENT(T) \
    [[maybe_unused]] static const bool cd_component_registered_##T = ::cd::ComponentRegistry::Register<T>(#T)

// Lets scene files bind a button to T::Method ("T.Method", T by its bare name). Use it in the
// type's .cpp, inside the type's namespace; T may be a base type (an abstract window, say).
#define CD_REGISTER_ACTION(T, Method)                                        \
    [[maybe_unused]] static const bool cd_action_registered_##T##_##Method = \
        ::cd::ComponentRegistry::RegisterAction<T, &T::Method>(#T, #Method)

}  // namespace cd
