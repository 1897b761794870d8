#pragma once

#include <glm/gtc/quaternion.hpp>
#include <type_traits>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace cd {

class JsonReader;
class VehicleCar;

// Turns a drawn wheel with its car, late in every frame: about its axle (the car's x) by the
// distance the wheel rolled along the car's heading, and, for a front wheel, about the vertical by
// the car's steering (VehicleCar::steerAngle, eased over a few hundredths of a second so a key's
// full lock does not snap). Looks only: the wheel is a child object with no collider, and the
// car's physics never reads it.
//
// The roll is measured from the wheel's own movement, so a wheel of anything that moves turns:
// the player's car, traffic, a network car, a ghost. A jump of more than kTeleport in one frame
// (a reset, a move onto a start point) turns nothing. The rotation the scene gives the wheel (a
// left wheel stands half turned so its rim faces out) stays under the roll and the steering.
class WheelVisual : public Component {
public:
    static constexpr float kTeleport = 10.0f;  // m in one frame

    ~WheelVisual() override;

    // Scene-configured.
    float radius = 0.35f;          // m, of the drawn wheel
    bool steers = false;           // a front wheel
    float steerSharpness = 20.0f;  // per second: the share of the gap to the car's steering closed

    // The turn about the axle, radians in [0, 2 pi), and the steering shown, degrees (right +).
    float rollAngle() const { return roll_; }
    float steerAngle() const { return steer_; }

    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("radius", radius);
        v("steers", steers);
        v("steerSharpness", steerSharpness);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead() const;
    void Pose();

    Ref<VehicleCar> car_;
    glm::quat rest_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 last_{0.0f};
    float roll_ = 0.0f;
    float steer_ = 0.0f;
};

}  // namespace cd
