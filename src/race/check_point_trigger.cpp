/*
 * Turns the player's car entering the gate's volume into one advance of the route found among the
 * gate's parents, then removes the gate.
 */
#include "race/check_point_trigger.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "platform/vehicle/vehicle_car.h"
#include "race/check_points_mode.h"

namespace Game {

CheckPointTrigger::~CheckPointTrigger() = default;

void CheckPointTrigger::Awake() {
    if (auto* collider = GetComponent<cd::Collider>()) collider->SetIsTrigger(true);
    _missionController = GetComponentInParent<CheckPointsMode>();
}

void CheckPointTrigger::OnTriggerEnter(cd::Collider& other) {
    if (passed_ || !_missionController) return;
    cd::GameObject* body = other.gameObject();
    if (!body->GetComponentInParent<cd::VehicleCar>() || body->GetComponentInParent<cd::VehicleAiDriver>()) return;
    // Checked before passed_ is set, so an entry while the route is not counting leaves the gate
    // usable for a later one.
    if (!_missionController->IsCounting()) return;
    passed_ = true;
    _missionController->ShowNextCheckPoint();
    cd::Destroy(gameObject());
}

CD_REGISTER_COMPONENT(CheckPointTrigger);

}  // namespace Game
