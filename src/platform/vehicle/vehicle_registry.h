#pragma once

#include "platform/vehicle/vehicle_input.h"

namespace cd {

class Camera;
class ChaseCamera;
class VehicleCar;

// The player's side of the vehicle controller: which car the player drives, its input, and the
// cameras that show it. The registered car is held weakly: once destroyed there is none.
class VehicleRegistry {
public:
    // Makes the car the player's vehicle (null: none). Its control switch is left as it is.
    static void RegisterPlayerVehicle(VehicleCar* car);
    // The player's vehicle, or null when none is registered or it was destroyed.
    static VehicleCar* ActivePlayerVehicle();

    // Sets the input of the player's vehicle (the keyboard, an autopilot, a script); nothing
    // without one. The car drives by it and the on-screen controls' share together: on each
    // control, the one pressed further (brake: the stronger), so holding a pedal on the screen
    // drives while the keys rest, and the other way round.
    static void SetPlayerInput(const VehicleInput& input);
    // The on-screen controls' share (MobileControls); all zero once they are let go.
    static void SetControlsInput(const VehicleInput& input);
    // The input of the player's vehicle as set, as absolute values; 0 without one.
    static float ThrottleInput();
    static float BrakeInput();
    static float SteerInput();

    // The active chase camera (ChaseCamera::Active()), and the camera that draws the player's view:
    // the chase camera's own Camera, or else the main camera.
    static ChaseCamera* ActivePlayerCamera();
    static Camera* ActiveMainCamera();
};

}  // namespace cd
