#pragma once

#include "game/placed_collectable.h"

namespace Game {

// A container of car parts: the currency that unlocks cars.
class ContainerCollectableTrigger : public PlacedCollectable {
public:
    ~ContainerCollectableTrigger() override;
    Game::CollectableType CollectableType() const override { return Game::CollectableType::Car; }

protected:
    int Reward() const override { return DefaultReward; }
};

}  // namespace Game
