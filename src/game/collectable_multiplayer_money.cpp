/*
 * Defines the tag's destructor; unlike the placed pick-ups, it registers no component.
 */
#include "game/collectable_multiplayer_money.h"

namespace Game {

CollectableMultiplayerMoney::~CollectableMultiplayerMoney() = default;

}  // namespace Game
