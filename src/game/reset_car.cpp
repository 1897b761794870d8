#include "game/reset_car.h"

#include <cmath>

#include "game/car_spawner.h"
#include "game/player.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/traffic/road_node.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_registry.h"

namespace Game {

ResetCar::~ResetCar() = default;

void ResetCar::Awake() {
    if (auto* button = GetComponent<cd::Button>()) button->onClick.Subscribe(this, [this] { OnClick(); });
    Show(false);
    CarSpawner::Inited.Subscribe(this, &ResetCar::OnInited);
}

void ResetCar::Show(bool shown) {
    if (image) image->SetEnabled(shown);
    if (label) {
        label->SetEnabled(shown);
        // The caption's own plate, which keeps it readable over the city, goes with it.
        if (auto* plate = label->GetComponent<cd::Image>()) plate->SetEnabled(shown);
    }
}

void ResetCar::OnInited() {
    auto* player = cd::SceneManager::FindObjectOfType<Player>();
    // Without a player isInited stays false, so the button never shows on this account.
    if (!player) return;
    playerCar = player->gameObject();
    playerRigidbody = player->GetComponent<cd::Rigidbody>();
    isInited = true;
}

void ResetCar::LateUpdate() {
    if (!isInited) return;
    Show(false);
    if (!playerCar || !playerRigidbody) return;
    if (glm::length(playerRigidbody->velocity()) >= kStillSpeed) {
        inputAbs = 0.0f;
        return;
    }
    bool onItsRoof = glm::dot(playerCar->transform()->up(), glm::vec3(0, -1, 0)) > 0.0f;
    if (onItsRoof) Show(true);
    inputAbs += std::abs(cd::VehicleRegistry::ThrottleInput());
    inputAbs += std::abs(cd::VehicleRegistry::BrakeInput());
    if (inputAbs > kInputToShow) Show(true);
}

void ResetCar::OnClick() {
    if (!playerRigidbody) return;
    cd::Rigidbody& body = *playerRigidbody;
    // Forces do not move a kinematic body while it is being placed. Both ways out must switch this
    // off again, or the car could not drive on.
    body.SetIsKinematic(true);
    colliders.fill(nullptr);
    int found =
        cd::Physics::OverlapSphere(body.position(), kSearchRadius, colliders, layerMask, cd::QueryTriggers::Collide);
    // The nearest node in reach, not the first the search happens to report.
    cd::RoadNode* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (int i = 0; i < found; ++i) {
        auto* node = cd::RoadNode::FromCollider(*colliders[static_cast<size_t>(i)]);
        if (!node) continue;
        float distance = glm::distance(node->position(), body.position());
        if (!nearest || distance < nearestDistance) {
            nearest = node;
            nearestDistance = distance;
        }
    }
    if (nearest) {
        body.SetPosition(nearest->position());
        body.SetRotation(nearest->rotation());
        body.SetIsKinematic(false);
        inputAbs = 0.0f;
        return;
    }
    // The shortest turn that brings the car's up onto the world's up, measured from the world's
    // up, is no turn at all: the car ends upright, facing the world's forward.
    body.SetRotation(glm::quat(1, 0, 0, 0));
    body.SetPosition(body.position() + glm::vec3(0, kUprightLift, 0));
    // Uses the rotation set above, so the step runs along the world's forward: from (10, 0, 5) the
    // car ends at (10, 1.5, 6.5).
    body.SetPosition(body.position() + body.rotation() * glm::vec3(0, 0, kUprightLift));
    body.SetIsKinematic(false);
    inputAbs = 0.0f;
}

CD_REGISTER_COMPONENT(ResetCar);

}  // namespace Game
