/*
 * Numbers collectables per kind through a list and a handle lookup that grow together.
 */
#include "game/collectable_id_generator.h"

#include "game/collectable_object.h"
#include "platform/core/component_registry.h"

namespace Game {

CollectableIdGenerator::~CollectableIdGenerator() = default;

int CollectableIdGenerator::GetId(Game::CollectableType type, CollectableObject* collectableObject) {
    auto& list = data_[type];
    auto& index = index_[type];
    // The list's size before the append is the new id: the third object gets 2, and gets 2 again
    // when it asks later.
    auto [it, added] = index.try_emplace(Key(collectableObject->handle()), static_cast<int>(list.size()));
    if (added) list.emplace_back(collectableObject);
    return it->second;
}

CD_REGISTER_COMPONENT(CollectableIdGenerator);

}  // namespace Game
