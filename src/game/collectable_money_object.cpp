/*
 * Registers the money pick-up as a component; its behaviour comes from PlacedCollectable.
 */
#include "game/collectable_money_object.h"

#include "platform/core/component_registry.h"

namespace Game {

CollectableMoneyObject::~CollectableMoneyObject() = default;

CD_REGISTER_COMPONENT(CollectableMoneyObject);

}  // namespace Game
