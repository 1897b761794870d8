#include "online/multiplayer_bonus_manager.h"

#include "online/bonus_money.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/network/network.h"
#include "race/waypoint_widget.h"
#include "scene_flow/session_data.h"

namespace Game {

MultiplayerBonusManager::~MultiplayerBonusManager() = default;

void MultiplayerBonusManager::Awake() {
    if (!SessionData::Instance || !SessionData::Instance->Multiplayer) return;
    Instance = this;
    for (auto& o : objToDestroy)
        if (o) cd::Destroy(o.get());
    // A master can go before its money reaches the room (it left, or its process died while the
    // city was still loading); the one taking over places it then, as nobody else will.
    cd::Network::OnMasterClientSwitched.Subscribe(this, [this](const cd::NetPlayer&) {
        if (Instance.get() == this && cd::Network::IsMasterClient()) Spawn(true);
    });
}

std::vector<cd::Transform*> MultiplayerBonusManager::Points() const {
    std::vector<cd::Transform*> out;
    if (!pointsContainer) return out;
    if (pointsContainer->checkpoints.empty()) pointsContainer->GetCheckPoints();
    for (int i = 0; i < pointsContainer->Count(); ++i)
        if (cd::Transform* t = pointsContainer->Point(i)) out.push_back(t);
    return out;
}

void MultiplayerBonusManager::Update() {
    if (Instance.get() != this) return;
    if (UI::WaypointWidget::Instance && BonusMoney::Instance)
        UI::WaypointWidget::Instance->SetTarget(BonusMoney::Instance->transform());
}

void MultiplayerBonusManager::Spawn(bool firstSpawn) {
    if (!cd::Network::IsMasterClient()) return;
    std::vector<BonusMoney*> existing;
    for (BonusMoney* m : cd::SceneManager::FindObjectsOfType<BonusMoney>(true))
        if (!m->gameObject()->destroyRequested()) existing.push_back(m);
    // The room holds one money at a time: a first spawn (this client's car, again) leaves it be.
    if (firstSpawn && !existing.empty()) return;

    std::vector<cd::Transform*> points = Points();
    int n = static_cast<int>(points.size());
    if (n == 0) {
        cd::Log::Warning("MultiplayerBonusManager: there are no bonus points; no bonus money is placed");
        return;
    }
    int i = cd::Random::Range(0, n);
    if (!firstSpawn && n > 1) {
        int current = BonusMoney::Instance ? BonusMoney::Instance->SpawnCheckpointIndex : -1;
        // Any point but the current one, in one draw.
        if (current >= 0 && current < n) i = (current + 1 + cd::Random::Range(0, n - 1)) % n;
    } else if (!firstSpawn) {
        i = 0;
    }
    for (BonusMoney* m : existing) cd::Network::Destroy(m->gameObject());

    cd::GameObject* money = cd::Network::InstantiateRoomObject(
        bonusMoneyPath, points[static_cast<size_t>(i)]->position(), glm::quat(1, 0, 0, 0));
    if (!money) return;
    if (auto* b = money->GetComponent<BonusMoney>()) b->SpawnCheckpointIndex = i;
}

CD_REGISTER_COMPONENT(MultiplayerBonusManager);

}  // namespace Game
