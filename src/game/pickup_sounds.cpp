/*
 * Plays a sound for each pick-up and each speed camera flash. Clips are resolved once from their
 * configured names, and while the component is enabled two static events choose which one plays.
 */
#include "game/pickup_sounds.h"

#include "audio/sound_effects.h"
#include "game/collectable_money_object.h"
#include "game/collectable_multiplayer_money.h"
#include "game/container_collectable_trigger.h"
#include "game/map_fragment.h"
#include "game/speed_cam.h"
#include "platform/core/component_registry.h"

namespace Game {

CD_REGISTER_COMPONENT(PickupSounds);

// Later changes to the clip names have no effect until this runs again.
void PickupSounds::LoadClips() {
    mapClip_ = SoundEffects::ClipOf(*this, "map", map);
    carClip_ = SoundEffects::ClipOf(*this, "car", car);
    moneyClip_ = SoundEffects::ClipOf(*this, "money", money);
    bonusClip_ = SoundEffects::ClipOf(*this, "bonus", bonus);
    flashClip_ = SoundEffects::ClipOf(*this, "flash", flash);
    loaded_ = true;
}

void PickupSounds::Awake() {
    Instance = this;
    if (!loaded_) LoadClips();  // made in code rather than read
}

void PickupSounds::OnEnable() {
    CollectableObject::OnCollected.Subscribe(this, &PickupSounds::OnCollected);
    SpeedCam::OnFlash.Subscribe(this, &PickupSounds::OnFlash);
}

// Mirrors OnEnable: a subscription left out here would keep sounding while the component is
// disabled.
void PickupSounds::OnDisable() {
    CollectableObject::OnCollected.Unsubscribe(this);
    SpeedCam::OnFlash.Unsubscribe(this);
}

// Tests the class, not CollectableType: the online bonus also reports Money and would otherwise
// lose its own clip. Null or an unlisted class plays nothing.
void PickupSounds::OnCollected(CollectableObject* o) {
    if (dynamic_cast<MapFragment*>(o))
        SoundEffects::Play(mapClip_);
    else if (dynamic_cast<ContainerCollectableTrigger*>(o))
        SoundEffects::Play(carClip_);
    else if (dynamic_cast<CollectableMoneyObject*>(o))
        SoundEffects::Play(moneyClip_);
    else if (dynamic_cast<CollectableMultiplayerMoney*>(o))
        SoundEffects::Play(bonusClip_);
}

void PickupSounds::OnFlash(SpeedCam*) { SoundEffects::Play(flashClip_); }

}  // namespace Game
