#pragma once

#include "game/placed_collectable.h"

namespace Game {

// A map fragment: the currency that unlocks cities.
class MapFragment : public PlacedCollectable {
public:
    ~MapFragment() override;
    Game::CollectableType CollectableType() const override { return Game::CollectableType::Map; }

protected:
    int Reward() const override { return DefaultReward; }
};

}  // namespace Game
