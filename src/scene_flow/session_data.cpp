/*
 * Publishes the session's online flag through Instance, starting each session offline.
 */
#include "scene_flow/session_data.h"

#include "platform/core/component_registry.h"

namespace Game {

void SessionData::Awake() {
    Multiplayer = false;
    Instance = this;
}

CD_REGISTER_COMPONENT(SessionData);

}  // namespace Game
