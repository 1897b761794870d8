/*
 * Ties a scene object to its flag in the current city. The generator supplies the id, FlagRef
 * checks it against the kind's flag list, and both restoring and recording a collection go through
 * that check.
 */
#include "game/collectable_object.h"

#include <fmt/format.h>

#include <stdexcept>

#include "game/collectable_id_generator.h"
#include "game/game_data.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"

namespace Game {

CollectableIdGenerator* CollectableObject::IdGenerator() {
    CollectableIdGenerator* cached = cachedIdGenerator.get();
    // A generator about to be destroyed still resolves here; keeping it would continue the old
    // scene's numbering.
    if (!cached || cached->destroyRequested()) {
        cached = cd::SceneManager::FindObjectOfType<CollectableIdGenerator>(true);
        if (!cached) cached = cd::GameObject::Create("CollectableIdGenerator")->AddComponent<CollectableIdGenerator>();
        cachedIdGenerator = cached;
    }
    return cached;
}

int CollectableObject::Id() { return IdGenerator()->GetId(CollectableType(), this); }

City& CollectableObject::CurrentCity() { return GameData::CurrentProfile().CurrentCity(); }

void CollectableObject::InvokeOnCollected(CollectableObject* collectableObject) {
    OnCollected.Invoke(collectableObject);
}

std::vector<bool>::reference CollectableObject::FlagRef() {
    std::vector<bool>& flags = CollectedFlags(CurrentCity(), CollectableType());
    int id = Id();
    // With 40 flags, ids 0 to 39 pass and 40 throws.
    if (id < 0 || static_cast<size_t>(id) >= flags.size())
        throw std::out_of_range(fmt::format("{} '{}' has id {}, outside the city's {} {} flags", typeName(),
                                            gameObject()->name(), id, flags.size(), ToString(CollectableType())));
    return flags[static_cast<size_t>(id)];
}

bool CollectableObject::SavedFlag() { return FlagRef(); }

void CollectableObject::RestoreCollected() { isCollected_ = SavedFlag(); }

// Does not look at the old flag: a second call for the same object would count and pay again, so
// callers check IsCollected first.
void CollectableObject::RecordCollection(int reward) {
    FlagRef() = true;  // first: a flag outside the list throws before the profile changes
    PlayerProfile& profile = GameData::CurrentProfile();
    AddToTotal(profile.CityStorage(), CollectableType(), 1);
    profile.AddMoney(reward);
    isCollected_ = true;
    // Comes last so that the flag, total and money are all in the profile being saved.
    GameData::Save();
}

}  // namespace Game
