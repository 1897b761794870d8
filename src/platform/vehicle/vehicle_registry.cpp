#include "platform/vehicle/vehicle_registry.h"

#include <cmath>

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
}  // namespace

void VehicleRegistry::RegisterPlayerVehicle(VehicleCar* car) { PlayerVehicle() = car; }

VehicleCar* VehicleRegistry::ActivePlayerVehicle() { return PlayerVehicle().get(); }

void VehicleRegistry::SetPlayerInput(const VehicleInput& input) {
    if (VehicleCar* car = ActivePlayerVehicle()) car->SetInput(input);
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

Camera* VehicleRegistry::ActiveMainCamera() {
    if (ChaseCamera* chase = ChaseCamera::Active())
        if (Camera* cam = chase->camera(); cam && cam->isActiveAndEnabled()) return cam;
    return Camera::main();
}

}  // namespace cd
