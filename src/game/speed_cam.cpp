/*
 * Takes a speed camera from its restored flag to its collection. Awake reads the flag, shows it
 * and parks the pursuer; OnTriggerEnter then drops everything but the player's car and sorts its
 * passes by speed into too slow, repeat and first. Only a first pass goes on to record, open and
 * announce the collection.
 */
#include "game/speed_cam.h"

#include "game/player.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "platform/vehicle/vehicle_car.h"

namespace Game {

SpeedCam::~SpeedCam() = default;

void SpeedCam::Awake() {
    try {
        RestoreCollected();
    } catch (const std::exception&) {
        cd::Log::Errorf("SpeedCam: id {} has no flag in the current city", Id());
        throw;
    }
    ShowOpen(IsCollected());
    interceptor = FindInterceptor();
    if (interceptor) interceptor->SetEnabled(false);  // the pursuer waits for a fast pass
}

cd::VehicleAiDriver* SpeedCam::FindInterceptor() const {
    return gameObject()->GetComponentInChildren<cd::VehicleAiDriver>();
}

void SpeedCam::OnTriggerEnter(cd::Collider& other) {
    auto* player = other.gameObject()->GetComponentInParent<Player>();
    if (!player) return;
    auto* car = player->GetComponent<cd::VehicleCar>();
    if (!car) return;
    // A pass at exactly the set speed counts: with 80 set, 80 goes on and 79.9 only raises
    // OnTooSlow.
    if (speed > car->speed()) {
        OnTooSlow.Invoke(this);
        return;
    }
    if (flash) flash->SetTrigger(FlashTrigger);
    if (interceptor) interceptor->SetEnabled(true);
    OnFlash.Invoke(this);
    // Tested after the flash and the pursuer, so a repeat pass sets off both but records nothing
    // again.
    if (IsCollected()) return;
    RecordCollection(DefaultReward);
    ShowOpen(true);
    InvokeOnCollected(this);
}

void SpeedCam::ShowOpen(bool open) {
    if (anim) anim->SetBool(IsOpen, open);
    // Only an open camera's lamp changes, in a copy of the material the closed ones share.
    if (open && lamp)
        if (cd::Material* m = lamp->material()) m->SetColor(openColor);
}

CD_REGISTER_COMPONENT(SpeedCam);

}  // namespace Game
