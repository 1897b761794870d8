#pragma once

#include "game/collectable_object.h"

namespace Game {

// What map fragments, car-part containers and money pick-ups share: a trigger volume that the
// player's car drives through once. Restored from the saved flag when created, hidden before its
// first frame when already collected.
class PlacedCollectable : public CollectableObject {
public:
    void Awake() override;
    void Start() override;
    void OnTriggerEnter(cd::Collider& other) override;

protected:
    // The money a collection pays.
    virtual int Reward() const = 0;
};

}  // namespace Game
