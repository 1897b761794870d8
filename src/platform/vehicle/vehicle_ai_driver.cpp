#include "platform/vehicle/vehicle_ai_driver.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"
#include "platform/vehicle/vehicle_car.h"

namespace cd {

CD_REGISTER_COMPONENT(VehicleAiDriver);

namespace {
constexpr float kHalfPi = 1.57079632679f;
// The share of the cruise speed kept in the sharpest turn, so a car never stalls facing away.
constexpr float kTurnSpeedFloor = 0.3f;
// km/h of speed error that calls for full throttle or full brake.
constexpr float kThrottleBand = 10.0f;
constexpr float kBrakeBand = 20.0f;

float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    glm::vec2 d(a.x - b.x, a.z - b.z);
    return glm::length(d);
}
}  // namespace

VehicleAiDriver::~VehicleAiDriver() = default;

VehicleCar* VehicleAiDriver::car() const { return GetComponent<VehicleCar>(); }

void VehicleAiDriver::SetWaypoints(std::vector<GameObject*> points, size_t startIndex) {
    waypoints.assign(points.begin(), points.end());
    index_ = points.empty() ? 0 : startIndex % points.size();
    finished_ = false;
}

void VehicleAiDriver::OnDisable() {
    if (VehicleCar* c = car()) c->SetInput({0.0f, 1.0f, 0.0f});
}

// The point to head for now, passing over destroyed ones; null when there is none left.
GameObject* VehicleAiDriver::Advance() {
    for (size_t tries = 0; tries < waypoints.size(); ++tries) {
        if (index_ >= waypoints.size()) {
            if (!loop) break;
            index_ = 0;
        }
        if (GameObject* p = waypoints[index_].get()) return p;
        ++index_;
    }
    return nullptr;
}

void VehicleAiDriver::FixedUpdate() {
    VehicleCar* c = car();
    if (!c) return;
    if (finished_ || waypoints.empty()) {
        c->SetInput({0.0f, 1.0f, 0.0f});
        return;
    }
    Transform* self = transform();
    GameObject* point = Advance();
    // Passing a point turns to the next at once, so the car never brakes on top of one.
    while (point && FlatDistance(point->transform()->position(), self->position()) <= reachRadius) {
        size_t reached = index_;
        ++index_;
        if (index_ >= waypoints.size() && !loop) finished_ = true;
        onPointReached.Invoke(reached);
        if (finished_ || !isActiveAndEnabled()) break;
        GameObject* next = Advance();
        // A loop of points all within reach of each other would spin here for ever.
        if (next == point) break;
        point = next;
    }
    if (finished_ || !point) {
        if (!point && !waypoints.empty() && !loop) finished_ = true;
        c->SetInput({0.0f, 1.0f, 0.0f});
        return;
    }

    glm::vec3 local = self->InverseTransformPoint(point->transform()->position());
    float angle = std::atan2(local.x, local.z);  // to the right is positive
    float maxSteer = glm::radians(std::max(1.0f, c->maxSteerAngle));
    float steer = std::clamp(angle / maxSteer, -1.0f, 1.0f);

    float turn = std::min(1.0f, std::abs(angle) / kHalfPi);
    float wanted = std::max(0.0f, cruiseSpeed) * std::max(kTurnSpeedFloor, 1.0f - turn);
    float now = c->forwardSpeed() * 3.6f;
    float throttle = std::clamp((wanted - now) / kThrottleBand, 0.0f, 1.0f);
    float brake = std::clamp((now - wanted - kThrottleBand) / kBrakeBand, 0.0f, 1.0f);
    c->SetInput({throttle, brake, steer});
}

void VehicleAiDriver::CheckRead() const {
    auto fail = [&](const char* what) {
        throw JsonError(fmt::format("VehicleAiDriver on '{}': {}", gameObject() ? gameObject()->name() : "?", what));
    };
    if (!(reachRadius > 0.0f) || !std::isfinite(reachRadius)) fail("reachRadius must be above 0");
    if (!(cruiseSpeed >= 0.0f) || !std::isfinite(cruiseSpeed)) fail("cruiseSpeed must not be negative");
}

}  // namespace cd
