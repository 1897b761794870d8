/*
 * Registers the map pick-up; PlacedCollectable supplies how it is collected.
 */
#include "game/map_fragment.h"

#include "platform/core/component_registry.h"

namespace Game {

MapFragment::~MapFragment() = default;

CD_REGISTER_COMPONENT(MapFragment);

}  // namespace Game
