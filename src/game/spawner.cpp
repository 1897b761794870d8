/*
 * Chooses the city scene's interface by the profile's start-track flag, which must be set before
 * this component awakes.
 */
#include "game/spawner.h"

#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "platform/core/scene_file.h"

namespace Game {

Spawner::~Spawner() = default;

void Spawner::Awake() {
    cd::Templates::Instantiate(VehicleCanvas.name);
    cd::Templates::Instantiate(GameData::CurrentProfile().IsStartTrack() ? TrackUI.name : GameUI.name);
}

CD_REGISTER_COMPONENT(Spawner);

}  // namespace Game
