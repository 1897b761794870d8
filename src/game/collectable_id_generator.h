#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "game/collectable_type.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Game {

class CollectableObject;

// Hands out the ids of the loaded scene's collectables: per kind, the position of an object in
// the order in which objects first asked. It belongs to its scene, so every load starts afresh.
class CollectableIdGenerator : public cd::Component {
public:
    ~CollectableIdGenerator() override;

    int GetId(Game::CollectableType type, CollectableObject* collectableObject);

    // Per kind, the objects that asked, in order; never cleared or shrunk (a destroyed object
    // keeps its place, so later ids do not move).
    const std::map<Game::CollectableType, std::vector<cd::Ref<CollectableObject>>>& data() const { return data_; }

private:
    static uint64_t Key(cd::Handle h) { return (uint64_t(h.index) << 32) | h.generation; }

    std::map<Game::CollectableType, std::vector<cd::Ref<CollectableObject>>> data_;
    // Object handle to index, so that a city with thousands of pick-ups stays linear to set up.
    std::map<Game::CollectableType, std::unordered_map<uint64_t, int>> index_;
};

}  // namespace Game
