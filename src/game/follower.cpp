/*
 * Moves the object to its target's position plus a fixed offset, waiting for CarSpawner::Inited
 * when no target is set.
 */
#include "game/follower.h"

#include "game/car_spawner.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"

namespace Game {

Follower::~Follower() = default;

void Follower::Awake() {
    if (!target) CarSpawner::Inited.Subscribe(this, &Follower::OnInited);
}

void Follower::OnInited() {
    // One event is enough: a later spawn does not change the target.
    CarSpawner::Inited.Unsubscribe(this);
    if (target) return;
    if (auto* camera = cd::Camera::main()) target = camera->gameObject();
}

void Follower::LateUpdate() {
    // Without a target the object stays where it is.
    if (target) transform()->SetPosition(target->transform()->position() + offset);
}

CD_REGISTER_COMPONENT(Follower);

}  // namespace Game
