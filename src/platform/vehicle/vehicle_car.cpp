#include "platform/vehicle/vehicle_car.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace cd {

CD_REGISTER_COMPONENT(VehicleCar);

namespace {

constexpr float kKmhPerMs = 3.6f;
// How far below the car's lowest point ground still counts as under the wheels: resting bodies
// sit a hair above what carries them.
constexpr float kGroundReach = 0.05f;
// Below this speed (m/s) a throttle against the old direction drives rather than brakes.
constexpr float kStandstill = 0.5f;
constexpr float kWattsPerHp = 745.7f;
// An arcade car pulls twice as hard as a road car of its power would.
constexpr float kArcadePower = 2.0f;
// Below this speed (m/s) the power limit is taken at it: at a standstill the torque decides.
constexpr float kPowerFloor = 1.0f;

glm::vec3 FlatForward(const Transform& t) {
    glm::vec3 f = t.forward();
    f.y = 0.0f;
    float len = glm::length(f);
    return len > 1e-4f ? f / len : glm::vec3(0.0f);
}

// Moves v toward 0 by at most amount, never through it.
float TowardZero(float v, float amount) {
    if (v > 0.0f) return std::max(0.0f, v - amount);
    return std::min(0.0f, v + amount);
}

}  // namespace

VehicleCar::~VehicleCar() = default;

Rigidbody* VehicleCar::rigidbody() const { return body_.get(); }

void VehicleCar::Awake() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) rb = gameObject()->AddComponent<Rigidbody>();
    body_ = rb;
}

float VehicleCar::speed() const {
    Rigidbody* rb = rigidbody();
    if (!rb) return 0.0f;
    glm::vec3 v = rb->velocity();
    return std::sqrt(v.x * v.x + v.z * v.z) * kKmhPerMs;
}

float VehicleCar::forwardSpeed() const {
    Rigidbody* rb = rigidbody();
    return rb ? glm::dot(rb->velocity(), FlatForward(*transform())) : 0.0f;
}

float VehicleCar::Curvature(float steer, float speed) const {
    if (!(wheelBase > 0.0f)) return 0.0f;
    float geometric = std::tan(glm::radians(std::clamp(steer, -1.0f, 1.0f) * maxSteerAngle)) / wheelBase;
    float fullLock = std::tan(glm::radians(maxSteerAngle)) / wheelBase;
    if (!(fullLock > 0.0f) || !(maxLateralAcceleration > 0.0f)) return geometric;
    // The speed where grip starts to take over from the wheels' geometry.
    float share = std::abs(speed) / std::sqrt(maxLateralAcceleration / fullLock);
    float share2 = share * share;
    return geometric / std::sqrt(1.0f + share2 * share2);
}

float VehicleCar::TurningRadius(float speed) const {
    float c = Curvature(1.0f, speed);
    return c > 0.0f ? 1.0f / c : std::numeric_limits<float>::infinity();
}

float VehicleCar::CorneringSpeed(float radius) const {
    float fullLock = wheelBase > 0.0f ? std::tan(glm::radians(maxSteerAngle)) / wheelBase : 0.0f;
    float reach = fullLock * radius;  // the circle's radius in units of the tightest one
    if (!(reach > 1.0f)) return 0.0f;
    if (!(maxLateralAcceleration > 0.0f) || !std::isfinite(reach)) return std::numeric_limits<float>::infinity();
    // Curvature(1, v) = 1 / radius solved for v.
    return std::sqrt(maxLateralAcceleration / fullLock) * std::pow(reach * reach - 1.0f, 0.25f);
}

void VehicleCar::Stop() {
    drive_ = 0.0f;
    if (Rigidbody* rb = rigidbody()) {
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
    }
}

// Runs every fixed step for every car, so it asks the physics layer, which knows the body's own
// colliders, rather than walking the objects: no allocation, no type lookups.
bool VehicleCar::FindGround() const {
    Rigidbody* rb = rigidbody();
    PhysicsWorld& world = PhysicsWorld::Get();
    std::optional<float> ground = world.groundHeight;
    const int layer = gameObject()->layer();
    bool anySolid = false, found = false;
    std::array<Collider*, 16> hits{};
    if (rb) {
        world.ForEachBodyCollider(*rb, [&](const Collider& c) {
            if (found || c.isTrigger() || !c.isActiveAndEnabled()) return;
            anySolid = true;
            Shape shape = c.worldShape();
            float low = shape.Lowest();
            if (ground && low <= *ground + kGroundReach) {
                found = true;
                return;
            }
            glm::vec3 probe(shape.center.x, low - kGroundReach, shape.center.z);
            int n = world.OverlapSphere(probe, kGroundReach * 2.0f, hits, kAllLayers, QueryTriggers::Ignore);
            for (int i = 0; i < n && !found; ++i) {
                Collider* other = hits[static_cast<size_t>(i)];
                found = world.OwnerOf(*other) != rb && !world.IgnoresLayers(layer, other->gameObject()->layer());
            }
        });
    }
    if (found) return true;
    // A car without solid colliders stands on its own position.
    return !anySolid && ground && transform()->position().y <= *ground + kGroundReach;
}

void VehicleCar::FixedUpdate() {
    Rigidbody* rb = rigidbody();
    if (!rb || rb->isKinematic()) return;
    float dt = Time::fixedDeltaTime();
    if (!(dt > 0.0f)) return;

    VehicleInput in = canControl_ ? input_ : VehicleInput{0.0f, 1.0f, 0.0f};
    // The clutch: the drive reaching the wheels follows the throttle with a lag.
    float follow = clutchInertia > 0.0f ? 1.0f - std::exp(-dt / clutchInertia) : 1.0f;
    drive_ += (in.throttle - drive_) * follow;

    grounded_ = FindGround();
    glm::vec3 forward = FlatForward(*transform());
    glm::vec3 velocity = rb->velocity();
    if (!grounded_ || forward == glm::vec3(0.0f)) {
        rb->SetAngularVelocity(glm::vec3(0.0f));
        return;
    }

    float mass = rb->mass();
    float radius = wheelRadius > 0.0f ? wheelRadius : 1.0f;
    float v = glm::dot(velocity, forward);
    float braking = in.brake;
    float drive = drive_;
    // A throttle against the motion is a brake pedal until the car stands.
    if (std::abs(v) > kStandstill && drive * v < 0.0f) {
        braking = std::max(braking, std::abs(drive));
        drive = 0.0f;
    }

    float top = (drive >= 0.0f ? maxSpeed : maxReverseSpeed) / kKmhPerMs;
    if (drive != 0.0f && top > 0.0f) {
        float pull = std::max(0.0f, maxEngineTorque) * driveRatio / (radius * mass);
        if (enginePower > 0.0f)
            pull =
                std::min(pull, enginePower * kWattsPerHp * kArcadePower / (mass * std::max(std::abs(v), kPowerFloor)));
        float share = std::abs(v) / top;
        float next = v + drive * pull * std::max(0.0f, 1.0f - kTopSpeedDrag * share * share) * dt;
        // Never pushed past the top speed, though a faster car (downhill, shoved) keeps its speed.
        if (drive > 0.0f && next > top) next = std::max(v, top);
        if (drive < 0.0f && next < -top) next = std::min(v, -top);
        v = next;
    }
    float decel = braking * std::max(0.0f, brakeTorque) / (radius * mass);
    decel += std::max(0.0f, rollingResistance) * (1.0f - std::abs(drive));
    v = TowardZero(v, decel * dt);

    // Full grip: whatever slid sideways is gone, the height is the physics layer's.
    rb->SetVelocity(forward * v + glm::vec3(0.0f, velocity.y, 0.0f));
    float yawRate = v * Curvature(in.steer, v);
    // A positive turn about +Y takes +Z (forward) toward +X (right): steering right.
    rb->SetAngularVelocity(glm::vec3(0.0f, yawRate, 0.0f));
}

void VehicleCar::CheckRead() const {
    auto fail = [&](const char* what) {
        throw JsonError(fmt::format("VehicleCar on '{}': {}", gameObject() ? gameObject()->name() : "?", what));
    };
    auto finite = [](float v) { return std::isfinite(v); };
    if (!(maxSpeed > 0.0f) || !finite(maxSpeed)) fail("maxSpeed must be above 0");
    if (!(maxReverseSpeed >= 0.0f) || !finite(maxReverseSpeed)) fail("maxReverseSpeed must not be negative");
    if (!(maxEngineTorque >= 0.0f) || !finite(maxEngineTorque)) fail("maxEngineTorque must not be negative");
    if (!(brakeTorque >= 0.0f) || !finite(brakeTorque)) fail("brakeTorque must not be negative");
    if (!(clutchInertia >= 0.0f) || !finite(clutchInertia)) fail("clutchInertia must not be negative");
    if (!(driveRatio >= 0.0f) || !finite(driveRatio)) fail("driveRatio must not be negative");
    if (!(wheelRadius > 0.0f) || !finite(wheelRadius)) fail("wheelRadius must be above 0");
    if (!(maxSteerAngle >= 0.0f && maxSteerAngle < 90.0f)) fail("maxSteerAngle must be from 0 to below 90");
    if (!(wheelBase > 0.0f) || !finite(wheelBase)) fail("wheelBase must be above 0");
    if (!(rollingResistance >= 0.0f) || !finite(rollingResistance)) fail("rollingResistance must not be negative");
    if (!(enginePower >= 0.0f) || !finite(enginePower)) fail("enginePower must not be negative");
    if (!(maxLateralAcceleration >= 0.0f) || !finite(maxLateralAcceleration))
        fail("maxLateralAcceleration must not be negative");
}

}  // namespace cd
