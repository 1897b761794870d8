#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace Game {

// The points of a route in order: the route object's active descendants, gates excepted.
class CheckPointsContainer : public cd::Component {
public:
    ~CheckPointsContainer() override;

    // Refilled by GetCheckPoints when the route is set up; a scene may list them too.
    std::vector<cd::Ref<cd::GameObject>> checkpoints;

    // Replaces the list with the active descendants in hierarchy order (parents before children),
    // leaving out this object and every gate.
    void GetCheckPoints();
    // Point i's transform; null when i is outside the list or the point is gone.
    cd::Transform* Point(int i) const;
    int Count() const { return static_cast<int>(checkpoints.size()); }

    template <class V>
    void Reflect(V& v) {
        v("checkpoints", checkpoints);
    }
};

}  // namespace Game
