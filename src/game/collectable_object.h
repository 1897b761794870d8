#pragma once

#include <vector>

#include "game/collectable_type.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/static_ref.h"

namespace Game {

class City;
class CollectableIdGenerator;

// Base of every collectable. A collectable is known only by its id, its index in its kind's flag
// list of the current city, so a city scene must create its collectables in the same order on
// every load (the order of its file).
class CollectableObject : public cd::Component {
public:
    static constexpr int DefaultReward = 100;           // map fragment, car-part container, speed camera
    static constexpr int MoneyReward = 200;             // money pick-up
    static constexpr int MultiplayerMoneyReward = 500;  // the online bonus money

    // Raised once for every collection, with the collected object.
    static inline cd::StaticEvent<CollectableObject*> OnCollected;

    virtual Game::CollectableType CollectableType() const = 0;

    bool IsCollected() const { return isCollected_; }
    // The generator of the loaded scene, found or made ("CollectableIdGenerator") on first use.
    static CollectableIdGenerator* IdGenerator();
    // Dense per kind, handed out first come first served; the first read assigns it.
    int Id();

protected:
    // The current profile's current city: flags always go there, whichever scene is loaded.
    static City& CurrentCity();
    void SetIsCollected(bool value) { isCollected_ = value; }
    void InvokeOnCollected(CollectableObject* collectableObject);

    // This object's flag in the current city. An id outside the list is a fault of the scene or
    // of the configured count: std::out_of_range, before anything has changed.
    bool SavedFlag();
    // Restores IsCollected from the saved flag.
    void RestoreCollected();
    // The profile side of a collection: flag, total, money (which saves), IsCollected, save.
    void RecordCollection(int reward);

private:
    std::vector<bool>::reference FlagRef();

    static inline cd::StaticRef<CollectableIdGenerator> cachedIdGenerator;
    bool isCollected_ = false;
};

}  // namespace Game
