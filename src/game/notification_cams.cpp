/*
 * Turns collection and too-slow events into banners. While the component is enabled it listens to
 * both static events; each handler fills in its text and then fires the play trigger, so the
 * animation starts with the new content. Widgets left unset are skipped one by one.
 */
#include "game/notification_cams.h"

#include <fmt/format.h>

#include <string>

#include "game/collectable_money_object.h"
#include "game/collectable_multiplayer_money.h"
#include "game/container_collectable_trigger.h"
#include "game/map_fragment.h"
#include "game/speed_cam.h"
#include "localization/localizator.h"
#include "platform/core/component_registry.h"
#include "platform/device/culture.h"
#include "utils/format_text.h"

namespace Game {

NotificationCams::~NotificationCams() = default;

void NotificationCams::Awake() {
    Instance = this;
    // An icon without a sprite in the scene starts hidden, the rule OnCollected applies later.
    if (icon) icon->SetEnabled(!icon->sprite().empty());
}

void NotificationCams::OnEnable() {
    CollectableObject::OnCollected.Subscribe(this, &NotificationCams::OnCollected);
    SpeedCam::OnTooSlow.Subscribe(this, &NotificationCams::OnTooSlow);
}

void NotificationCams::OnDisable() {
    // The events are static and outlast this object, so each subscription made in OnEnable has to
    // be dropped here.
    CollectableObject::OnCollected.Unsubscribe(this);
    SpeedCam::OnTooSlow.Unsubscribe(this);
}

std::string NotificationCams::GetSprite(const CollectableObject* o) const {
    if (!o) return {};
    if (dynamic_cast<const SpeedCam*>(o)) return camSprite;
    if (dynamic_cast<const ContainerCollectableTrigger*>(o)) return carSprite;
    if (dynamic_cast<const MapFragment*>(o)) return mapSprite;
    if (dynamic_cast<const CollectableMultiplayerMoney*>(o) || dynamic_cast<const CollectableMoneyObject*>(o))
        return moneySprite;
    return {};
}

void NotificationCams::OnCollected(CollectableObject* collectableObject) {
    if (icon) {
        icon->SetSprite(GetSprite(collectableObject));
        // No icon for the kind: nothing is drawn, rather than a blank square.
        icon->SetEnabled(!icon->sprite().empty());
    }
    // The amount follows from the kind alone; the sum actually recorded is not read. Cameras, map
    // fragments and car containers show the default, so a changed Reward() needs a matching change
    // here.
    int amount = CollectableObject::DefaultReward;
    if (dynamic_cast<CollectableMoneyObject*>(collectableObject))
        amount = CollectableObject::MoneyReward;
    else if (dynamic_cast<CollectableMultiplayerMoney*>(collectableObject))
        amount = CollectableObject::MultiplayerMoneyReward;
    if (successText) successText->SetText(fmt::format("+{}", amount));
    if (successAnimator) successAnimator->SetTrigger(Play);
}

void NotificationCams::OnTooSlow(SpeedCam* camera) {
    // Shows the speed the camera demands, not the car's, without decimals. The camera must not be
    // null.
    std::string text = Utils::FormatText(Localization::Localizator::GetString("tooSlow"),
                                         cd::Culture::Current().Format(camera->Speed(), "N0"));
    if (failText) failText->SetText(text);
    if (failAnimator) failAnimator->SetTrigger(Play);
}

CD_REGISTER_COMPONENT(NotificationCams);

}  // namespace Game
