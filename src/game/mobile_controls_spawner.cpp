/*
 * Replaces a placeholder object with the touch controls as it awakes. The template takes the
 * placeholder's pose, so it is created before the placeholder is destroyed.
 */
#include "game/mobile_controls_spawner.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_file.h"

namespace Game {

MobileControlsSpawner::~MobileControlsSpawner() = default;

void MobileControlsSpawner::Awake() {
    cd::Templates::Instantiate(controlsTemplate.name, transform()->position(), transform()->rotation());
    cd::Destroy(gameObject());
}

CD_REGISTER_COMPONENT(MobileControlsSpawner);

}  // namespace Game
