#include "platform/vehicle/wheel_visual.h"

#include <fmt/format.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"
#include "platform/core/time.h"
#include "platform/vehicle/vehicle_car.h"

namespace cd {

CD_REGISTER_COMPONENT(WheelVisual);

WheelVisual::~WheelVisual() = default;

void WheelVisual::Awake() {
    rest_ = transform()->localRotation();
    last_ = transform()->position();
    car_ = GetComponentInParent<VehicleCar>();
}

void WheelVisual::LateUpdate() {
    Transform* t = transform();
    glm::vec3 now = t->position();
    glm::vec3 moved = now - last_;
    last_ = now;
    float target = steers && car_ ? car_->steerAngle() : 0.0f;
    // A wheel that neither moved nor has steering to follow keeps its pose: nothing to do (a
    // parked pursuer's wheels, every frame until it is released).
    if (moved == glm::vec3(0.0f) && target == steer_) return;
    // Along the car's heading: the parent's forward, which the wheel's own steering does not turn.
    Transform* body = t->parent();
    glm::vec3 ahead = body ? body->forward() : glm::vec3(0, 0, 1);
    float rolled = glm::length(moved) > kTeleport ? 0.0f : glm::dot(moved, ahead);
    float turned = rolled / radius;
    float steer = steer_;
    if (steers) {
        float blend = steerSharpness > 0.0f ? 1.0f - std::exp(-steerSharpness * Time::deltaTime()) : 1.0f;
        steer += (target - steer) * blend;
        if (std::abs(target - steer) < 0.01f) steer = target;  // a hundredth of a degree shows nothing
    }
    if (turned == 0.0f && steer == steer_) return;
    roll_ = std::fmod(roll_ + turned, glm::two_pi<float>());
    if (roll_ < 0.0f) roll_ += glm::two_pi<float>();
    steer_ = steer;
    Pose();
}

void WheelVisual::Pose() {
    // Steer about the body's vertical, roll about its axle, then the wheel's own rest rotation.
    glm::quat steer = glm::angleAxis(glm::radians(steer_), glm::vec3(0, 1, 0));
    glm::quat roll = glm::angleAxis(roll_, glm::vec3(1, 0, 0));
    transform()->SetLocalRotation(steer * roll * rest_);
}

void WheelVisual::CheckRead() const {
    auto fail = [&](const char* what) {
        throw JsonError(fmt::format("WheelVisual on '{}': {}", gameObject() ? gameObject()->name() : "?", what));
    };
    if (!(radius > 0.0f) || !std::isfinite(radius)) fail("radius must be above 0");
    if (!(steerSharpness >= 0.0f) || !std::isfinite(steerSharpness)) fail("steerSharpness must not be negative");
}

}  // namespace cd
