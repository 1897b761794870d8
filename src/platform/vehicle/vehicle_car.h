#pragma once

#include <type_traits>

#include "platform/core/component.h"
#include "platform/vehicle/vehicle_input.h"

namespace cd {

class JsonReader;
class Rigidbody;

// An arcade car on a rigid body (added when the object has none). Every fixed step it turns its
// input into a velocity along its heading and a turn about the vertical; the physics layer then
// moves the body, lets it fall onto the ground or solid colliders and stops it at walls. The
// speed it starts each step from is the one the physics layer left, so a wall that stopped the
// car keeps it stopped.
//
// The model, per fixed step of dt seconds, with v the speed along the heading in m/s and mass the
// rigid body's (kg: a template must set it, the body's default of 1 makes a rocket):
//   drive    follows the throttle with a lag: drive += (throttle - drive) * (1 - e^(-dt / clutchInertia))
//   pull     the lesser of the wheels' torque and the engine's power, as an acceleration:
//              torque  maxEngineTorque * driveRatio / (wheelRadius * mass)    (the pull-away)
//              power   enginePower * 745.7 * 2 / (mass * max(|v|, 1))          (hp; 0: no limit;
//                      an arcade car pulls twice as hard as a road car of its power)
//   driving  v += drive * pull * (1 - kTopSpeedDrag * (|v| / top)^2) * dt, never past top (maxSpeed
//            or maxReverseSpeed): the air takes a growing share, yet the top speed is reached
//   braking  |v| -= brake * brakeTorque / (wheelRadius * mass) * dt, never through 0; a throttle
//            against the motion brakes the same way
//   coasting |v| -= rollingResistance * (1 - |drive|) * dt
//   turning  yaw rate = v * Curvature(steer, v): the wheels' geometry at walking pace, then the
//            tyres' grip, smoothly:
//              Curvature = tan(steer * maxSteerAngle) / wheelBase / sqrt(1 + (|v| / vGrip)^4),
//              vGrip = sqrt(maxLateralAcceleration * wheelBase / tan(maxSteerAngle))
//            so the sideways acceleration at full lock, v^2 * Curvature, rises toward
//            maxLateralAcceleration and never passes it: a tight turn when slow, a wide one when fast.
// Drive, brakes and steering only work while a wheel touches the ground (the ground plane or a
// solid collider just under the car); in the air the car keeps its velocity.
//
// With control off the input is ignored: the car brakes fully and steers straight, so a car
// taken from the player comes to rest where it is.
class VehicleCar : public Component {
public:
    ~VehicleCar() override;

    // Scene-configured; game code may change them at any time (upgrades scale them once).
    float maxSpeed = 160.0f;               // km/h, forward
    float maxReverseSpeed = 30.0f;         // km/h
    float maxEngineTorque = 400.0f;        // N·m
    float brakeTorque = 3000.0f;           // N·m at full brake
    float clutchInertia = 0.3f;            // seconds for the drive to follow the throttle (0: at once)
    float driveRatio = 8.0f;               // from the engine's torque to the wheels'
    float wheelRadius = 0.35f;             // m
    float maxSteerAngle = 35.0f;           // degrees of the front wheels at full steer
    float wheelBase = 2.6f;                // m
    float rollingResistance = 0.5f;        // m/s² while coasting
    float enginePower = 0.0f;              // hp; 0: the torque alone limits the pull
    float maxLateralAcceleration = 18.0f;  // m/s² of grip a turn may use; 0: the wheels' geometry alone

    // The share of the pull that the air takes at the top speed.
    static constexpr float kTopSpeedDrag = 0.5f;

    // The input the car drives by; values are clamped into their ranges.
    void SetInput(const VehicleInput& input) { input_ = input.Clamped(); }
    const VehicleInput& input() const { return input_; }

    // The control switch: off, the input is ignored and the car brakes to a stop.
    bool canControl() const { return canControl_; }
    void SetCanControl(bool on) { canControl_ = on; }

    // Horizontal speed in km/h, never negative: what the car shows and what speed checks read.
    float speed() const;
    // Signed speed along the heading in m/s (negative while reversing).
    float forwardSpeed() const;
    // How sharply the car turns at a speed (m/s) with the steering at steer (-1 .. 1): 1 / the
    // radius of its path in m, positive to the right.
    float Curvature(float steer, float speed) const;
    // The radius in m of the tightest circle the car drives at that speed (m/s), infinite when it
    // cannot steer.
    float TurningRadius(float speed) const;
    // The highest speed in m/s at which the car still follows a circle of that radius (m): 0 when
    // the circle is tighter than the wheels turn, infinite when grip sets no limit.
    float CorneringSpeed(float radius) const;
    // The front wheels' angle now, degrees, positive to the right: what a drawn wheel shows.
    float steerAngle() const { return canControl_ ? input_.steer * maxSteerAngle : 0.0f; }
    // The drive after the clutch, -1 .. 1.
    float appliedDrive() const { return drive_; }
    // Whether the last fixed step found ground under the car.
    bool grounded() const { return grounded_; }
    Rigidbody* rigidbody() const;
    // Drops all motion and the applied drive, for a car put somewhere new.
    void Stop();

    void Awake() override;
    void FixedUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("maxSpeed", maxSpeed);
        v("maxReverseSpeed", maxReverseSpeed);
        v("maxEngineTorque", maxEngineTorque);
        v("brakeTorque", brakeTorque);
        v("clutchInertia", clutchInertia);
        v("driveRatio", driveRatio);
        v("wheelRadius", wheelRadius);
        v("maxSteerAngle", maxSteerAngle);
        v("wheelBase", wheelBase);
        v("rollingResistance", rollingResistance);
        v("enginePower", enginePower);
        v("maxLateralAcceleration", maxLateralAcceleration);
        v("canControl", canControl_);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead() const;
    bool FindGround() const;

    VehicleInput input_;
    bool canControl_ = true;
    float drive_ = 0.0f;
    bool grounded_ = false;
    Ref<Rigidbody> body_;
};

}  // namespace cd
