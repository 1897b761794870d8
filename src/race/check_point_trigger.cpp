/*
 * Counts the player's car through a gate once, then removes the gate. A collider that enters while
 * the route counts passes at once; an earlier one is kept in waiting_, and Update passes the gate
 * once the route counts and a usable collider is still inside. Both ways end in Pass, which moves
 * the route on.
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
    // Found by walking up from the gate, which CheckPointsMode places under one of its points.
    _missionController = GetComponentInParent<CheckPointsMode>();
}

void CheckPointTrigger::OnTriggerEnter(cd::Collider& other) {
    if (passed_ || !_missionController) return;
    cd::GameObject* body = other.gameObject();
    if (!body->GetComponentInParent<cd::VehicleCar>() || body->GetComponentInParent<cd::VehicleAiDriver>()) return;
    if (!_missionController->IsCounting()) {
        // No enter comes again while the car stays inside: it counts when the clock starts.
        waiting_.emplace_back(&other);
        return;
    }
    Pass();
}

void CheckPointTrigger::OnTriggerExit(cd::Collider& other) {
    std::erase_if(waiting_, [&](const cd::Ref<cd::Collider>& c) { return !c || c.get() == &other; });
}

void CheckPointTrigger::Update() {
    if (passed_ || waiting_.empty() || !_missionController || !_missionController->IsCounting()) return;
    // A collider destroyed or disabled while inside is dropped here, without relying on an exit
    // event.
    std::erase_if(waiting_, [](const cd::Ref<cd::Collider>& c) { return !c || !c->enabled(); });
    if (!waiting_.empty()) Pass();
}

void CheckPointTrigger::Pass() {
    passed_ = true;
    waiting_.clear();
    _missionController->ShowNextCheckPoint();
    cd::Destroy(gameObject());
}

CD_REGISTER_COMPONENT(CheckPointTrigger);

}  // namespace Game
