/*
 * Pays the local player for driving into the bonus money and, on the master client, has it placed
 * anew. A hit passes two separate tests, whose car it is and whether this device is the master, so
 * a device may do either, both or neither. taken_ links the two and makes this copy ignore later
 * hits.
 */
#include "online/bonus_money.h"

#include "game/collectable_multiplayer_money.h"
#include "game/game_data.h"
#include "game/notification_cams.h"
#include "game/pickup_sounds.h"
#include "online/multiplayer_bonus_manager.h"
#include "online/online_session.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/network/network.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/network_car_sync.h"
#include "ui/windows/game.h"

namespace Game {

BonusMoney::~BonusMoney() = default;

void BonusMoney::Awake() { Instance = this; }

void BonusMoney::OnTriggerEnter(cd::Collider& other) {
    auto* car = other.gameObject()->GetComponentInParent<cd::NetworkCarSync>();
    if (!car || taken_) return;
    if (car->IsMine()) {
        taken_ = true;
        PlayerProfile& profile = GameData::CurrentProfile();
        profile.AddMoney(CollectableObject::MultiplayerMoneyReward);
        GameData::Save();
        {
            // The tag lives only for this block, so neither receiver may keep the pointer after
            // its call returns.
            CollectableMultiplayerMoney tag;
            if (NotificationCams::Instance) NotificationCams::Instance->OnCollected(&tag);
            if (PickupSounds::Instance) PickupSounds::Instance->OnCollected(&tag);
        }
        if (UI::Windows::Game::Instance) UI::Windows::Game::Instance->UpdateStats();
        OnlineSession::BonusPaid.Invoke(CollectableObject::MultiplayerMoneyReward);
    }
    // Reached for other players' cars too: the master then replaces the money without paying
    // itself.
    if (cd::Network::IsMasterClient()) {
        taken_ = true;
        if (MultiplayerBonusManager::Instance) MultiplayerBonusManager::Instance->Spawn(false);
        return;
    }
    if (taken_) {
        // Paid here; the master moves it once it sees the car there. Until then it is gone for
        // this player, and it comes back only if the master never saw it taken.
        gameObject()->SetActive(false);
        cd::GameObject* go = gameObject();
        // The callback holds a Ref instead of this, because the object may be destroyed before the
        // delay ends; the null check then ends it.
        if (MultiplayerBonusManager::Instance)
            MultiplayerBonusManager::Instance->Invoke(
                [ref = cd::Ref<cd::GameObject>(go)] {
                    if (!ref) return;
                    // Cleared before the object returns, or the money would be visible yet ignore
                    // every car.
                    if (auto* money = ref->GetComponent<BonusMoney>()) money->taken_ = false;
                    ref->SetActive(true);
                },
                kHiddenSeconds, true);
    }
}

CD_REGISTER_COMPONENT(BonusMoney);

}  // namespace Game
