#pragma once

#include <algorithm>
#include <cmath>

namespace cd {

// What a driver asks of a car: the player's controls, an autopilot or an AI driver set it.
struct VehicleInput {
    float throttle = 0.0f;  // -1 full reverse .. 1 full forward; against the motion it brakes
    float brake = 0.0f;     // 0 .. 1
    float steer = 0.0f;     // -1 full left .. 1 full right

    // The same input with every value inside its range (NaN counts as 0).
    VehicleInput Clamped() const {
        auto clamp = [](float v, float lo) { return v == v ? std::clamp(v, lo, 1.0f) : 0.0f; };
        return {clamp(throttle, -1.0f), clamp(brake, 0.0f), clamp(steer, -1.0f)};
    }

    // Two drivers' inputs as one: on each control the one pressed further (the brake: the
    // stronger), each clamped first.
    static VehicleInput Further(const VehicleInput& a, const VehicleInput& b) {
        VehicleInput x = a.Clamped(), y = b.Clamped();
        auto further = [](float p, float q) { return std::abs(q) > std::abs(p) ? q : p; };
        return {further(x.throttle, y.throttle), std::max(x.brake, y.brake), further(x.steer, y.steer)};
    }

    template <class V>
    void Reflect(V& v) {
        v("throttle", throttle);
        v("brake", brake);
        v("steer", steer);
    }
};

}  // namespace cd
