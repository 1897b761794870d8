#pragma once

#include "game/collectable_object.h"

namespace Game {

// Tags the online bonus money for the collection banner. It is made detached, on no scene object,
// never asks for an id and pays nothing itself: online play pays the 500.
class CollectableMultiplayerMoney : public CollectableObject {
public:
    ~CollectableMultiplayerMoney() override;
    Game::CollectableType CollectableType() const override { return Game::CollectableType::Money; }
};

}  // namespace Game
