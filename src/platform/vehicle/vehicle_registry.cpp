#include "platform/vehicle/vehicle_registry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/app_static.h"
#include "platform/core/static_ref.h"
#include "platform/render/camera.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_car.h"

namespace cd {

namespace {
StaticRef<VehicleCar>& PlayerVehicle() {
    static StaticRef<VehicleCar> car;
    return car;
}

// The two shares of the player's input, as last set.
struct PlayerInputs {
    VehicleInput direct, controls;
};
PlayerInputs& Inputs() {
    static AppStatic<PlayerInputs> inputs;
    return inputs.get();
}

void Apply() {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    if (!car) return;
    const PlayerInputs& in = Inputs();
    car->SetInput(VehicleInput::Further(in.direct, in.controls));
}
}  // namespace

void VehicleRegistry::RegisterPlayerVehicle(VehicleCar* car) {
    PlayerVehicle() = car;
    // A new car takes no input left over from the last one; whoever drives it sets theirs again.
    // A finger still on the screen keeps its pedal held.
    Inputs().direct = {};
    Apply();
}

VehicleCar* VehicleRegistry::ActivePlayerVehicle() { return PlayerVehicle().get(); }

void VehicleRegistry::SetPlayerInput(const VehicleInput& input) {
    Inputs().direct = input;
    Apply();
}

void VehicleRegistry::SetControlsInput(const VehicleInput& input) {
    Inputs().controls = input;
    Apply();
}

float VehicleRegistry::ThrottleInput() {
    VehicleCar* car = ActivePlayerVehicle();
    return car ? std::abs(car->input().throttle) : 0.0f;
}

float VehicleRegistry::BrakeInput() {
    VehicleCar* car = ActivePlayerVehicle();
    return car ? std::abs(car->input().brake) : 0.0f;
}

float VehicleRegistry::SteerInput() {
    VehicleCar* car = ActivePlayerVehicle();
    return car ? std::abs(car->input().steer) : 0.0f;
}

ChaseCamera* VehicleRegistry::ActivePlayerCamera() { return ChaseCamera::Active(); }

// A chase camera whose Camera is missing or inactive falls through to the main camera.
Camera* VehicleRegistry::ActiveMainCamera() {
    if (ChaseCamera* chase = ChaseCamera::Active())
        if (Camera* cam = chase->camera(); cam && cam->isActiveAndEnabled()) return cam;
    return Camera::main();
}

}  // namespace cd
