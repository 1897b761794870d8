/*
 * Takes a pick-up from its saved flag to its single collection. Awake must restore the flag before
 * Start hides by it.
 */
#include "game/placed_collectable.h"

#include "game/player.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace Game {

void PlacedCollectable::Awake() { RestoreCollected(); }

void PlacedCollectable::Start() {
    if (IsCollected()) gameObject()->SetActive(false);
}

void PlacedCollectable::OnTriggerEnter(cd::Collider& other) {
    if (IsCollected() || !other.gameObject()->GetComponentInParent<Player>()) return;
    // Recorded before listeners are told, hidden last.
    RecordCollection(Reward());
    InvokeOnCollected(this);
    gameObject()->SetActive(false);
}

}  // namespace Game
