#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace cd {

// A point of the city's road network: its transform's position and heading. Traffic cars are
// placed on nodes and drive from node to node in the order the scene lists them. A node is found
// by the overlap search through a collider on its own object or a parent (the templates give it a
// trigger sphere on the road layer), so a rescued car can be put back on the road.
class RoadNode : public Component {
public:
    // The layer road nodes' colliders are on, and its mask for the overlap search.
    static constexpr int kLayer = 9;
    static constexpr LayerMask kLayerMask = LayerBit(kLayer);

    ~RoadNode() override;

    glm::vec3 position() const;
    glm::quat rotation() const;

    // The road node on the collider's object or one of its parents, or null.
    static RoadNode* FromCollider(const Collider& collider);

    template <class V>
    void Reflect(V&) {}
};

}  // namespace cd
