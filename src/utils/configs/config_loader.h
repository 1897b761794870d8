#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/resources.h"
#include "utils/configs/i_config.h"

namespace Utils::Configs {

// A kind whose broken assets are left out (logged once a run) instead of failing every Load.
template <class T>
concept LeftOutWhenBroken = T::kLeftOutWhenBroken;

// Finds configuration assets of the built-in resources by kind and id. The first Load lists every
// asset of every known kind once for the run; the assets stay loaded and are shared read-only.
// A broken asset file is an error (cd::ResourceError) for the Load that meets it, except for a
// kind that says kLeftOutWhenBroken: such an asset is named once in the log and is not there.
class ConfigLoader {
public:
    // The first asset of kind T whose Id is `id`; null when there is none.
    template <class T>
    static std::shared_ptr<const T> Load(int id);
    // Every asset of kind T, listed afresh, in the resources' name order.
    template <class T>
    static std::vector<std::shared_ptr<const T>> LoadAll() {
        if constexpr (LeftOutWhenBroken<T>) {
            std::vector<std::shared_ptr<const T>> out;
            for (auto& name : cd::Resources::NamesOfKind(T::kKind, "")) {
                try {
                    if (auto asset = cd::Resources::Load<T>(name)) out.push_back(std::move(asset));
                } catch (const cd::ResourceError& e) {
                    LeaveOut(name, e.what());
                }
            }
            return out;
        } else {
            return cd::Resources::LoadAll<T>();
        }
    }
    // True once the list of all assets has been made in this run.
    static bool Inited();

    // Makes a kind known to the list of all assets. Each asset type does it from its .cpp with
    // CD_REGISTER_CONFIG; Load<T> also does it for T, so a kind is never missed for its own lookups.
    template <class T>
    static bool RegisterKind();

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<const void> asset;
        const IConfig* config;  // null for kinds without an id
    };
    struct Kind {
        std::type_index type;
        std::string name;
        Entry (*load)(const std::string& resourceName);
        bool leftOutWhenBroken = false;
    };

    template <class T>
    static Entry LoadEntry(const std::string& resourceName) {
        auto asset = cd::Resources::Load<T>(resourceName);
        const IConfig* config = nullptr;
        if constexpr (std::is_base_of_v<IConfig, T>) config = asset.get();
        return {typeid(T), asset, config};
    }

    struct RunState {
        std::vector<Entry> _configs;  // every asset of every known kind, in name order
        bool inited = false;
        std::size_t kindsListed = 0;       // kinds registered after the list was made are added later
        std::vector<std::string> leftOut;  // names of the broken assets already logged
    };

    static std::vector<Kind>& Kinds();
    static RunState& State();
    static void AddKind(Kind kind);
    // Logs a broken asset of a kind that leaves them out, once a run.
    static void LeaveOut(const std::string& resourceName, const std::string& why);
    // Fills the list on first use (and for kinds known only since), then returns it.
    static const std::vector<Entry>& Configs();
};

template <class T>
bool ConfigLoader::RegisterKind() {
    static const bool registered = (AddKind({typeid(T), T::kKind, &LoadEntry<T>, LeftOutWhenBroken<T>}), true);
    return registered;
}

template <class T>
std::shared_ptr<const T> ConfigLoader::Load(int id) {
    static_assert(std::is_base_of_v<IConfig, T>, "Load finds assets by id: T must be an IConfig");
    RegisterKind<T>();
    for (const Entry& e : Configs())
        if (e.type == typeid(T) && e.config->Id() == id) return std::static_pointer_cast<const T>(e.asset);
    return nullptr;
}

}  // namespace Utils::Configs

// Registers a configuration asset type with ConfigLoader; put it in the type's .cpp, inside its
// namespace.
#define CD_REGISTER_CONFIG(T) \
    [[maybe_unused]] static const bool cd_config_registered_##T = ::Utils::Configs::ConfigLoader::RegisterKind<T>()
