/*
 * Registers the car-part container as a component; collecting is left to PlacedCollectable.
 */
#include "game/container_collectable_trigger.h"

#include "platform/core/component_registry.h"

namespace Game {

ContainerCollectableTrigger::~ContainerCollectableTrigger() = default;

CD_REGISTER_COMPONENT(ContainerCollectableTrigger);

}  // namespace Game
