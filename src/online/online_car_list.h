#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Game {

// The networked car templates, one per car id in car-id order: the built-in resource
// "OnlineCarList". The service instantiates a car by resourceFolder + its entry.
struct OnlineCarList {
    static constexpr const char* kKind = "OnlineCarList";
    static constexpr const char* kResource = "OnlineCarList";

    std::string resourceFolder = "Online/";
    std::vector<std::string> vehicles;

    // Loaded once from the built-in resources on first use; throws when it is missing.
    static const OnlineCarList& Get();
    // The resource path of the car's template; throws std::out_of_range for an id it has no entry for.
    std::string PathOf(int carId) const;

    template <class V>
    void Reflect(V& v) {
        v("resourceFolder", resourceFolder);
        v("vehicles", vehicles);
    }
};

}  // namespace Game
