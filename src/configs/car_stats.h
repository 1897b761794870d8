#pragma once

#include <memory>
#include <string>

namespace Configs {

// What the garage's statistics panel shows for a car, as authored texts.
struct CarStats {
    static constexpr const char* kKind = "CarStats";

    int carId = 0;
    std::string speed;
    std::string power;
    std::string control;
    std::string braking;

    // The first CarStats of the built-in resources for the car; null when there is none.
    static std::shared_ptr<const CarStats> Load(int id);

    template <class V>
    void Reflect(V& v) {
        v("carId", carId);
        v("speed", speed);
        v("power", power);
        v("control", control);
        v("braking", braking);
    }
};

}  // namespace Configs
