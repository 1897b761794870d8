/*
 * Collects a route's points by a depth-first walk of its hierarchy and hands them out by index.
 */
#include "race/check_points_container.h"

#include "platform/core/component_registry.h"
#include "race/check_point_trigger.h"

namespace Game {

CheckPointsContainer::~CheckPointsContainer() = default;

void CheckPointsContainer::GetCheckPoints() {
    checkpoints.clear();
    auto visit = [&](cd::GameObject& go, auto& self) -> void {
        if (&go != gameObject() && !go.GetComponent<CheckPointTrigger>()) checkpoints.emplace_back(&go);
        // An inactive child is skipped together with everything below it.
        for (auto& child : go.children())
            if (child->activeInHierarchy()) self(*child, self);
    };
    visit(*gameObject(), visit);
}

cd::Transform* CheckPointsContainer::Point(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    cd::GameObject* go = checkpoints[static_cast<size_t>(i)].get();
    // A point that is gone keeps its slot, so the indices of later points do not shift.
    return go ? go->transform() : nullptr;
}

CD_REGISTER_COMPONENT(CheckPointsContainer);

}  // namespace Game
