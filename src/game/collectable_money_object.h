/*
 * Supplies the kind and the reward of a money pick-up and leaves the rest to its base class.
 */
#pragma once

#include "game/placed_collectable.h"

namespace Game {

// A money pick-up.
class CollectableMoneyObject : public PlacedCollectable {
public:
    ~CollectableMoneyObject() override;
    Game::CollectableType CollectableType() const override { return Game::CollectableType::Money; }

protected:
    int Reward() const override { return MoneyReward; }
};

}  // namespace Game
