/*
 * Gives a road node's position and rotation straight from its transform, and finds the node a
 * collider belongs to by searching the collider's object and its parents.
 */
#include "platform/traffic/road_node.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace cd {

CD_REGISTER_COMPONENT(RoadNode);

RoadNode::~RoadNode() = default;

glm::vec3 RoadNode::position() const { return transform()->position(); }
glm::quat RoadNode::rotation() const { return transform()->rotation(); }

RoadNode* RoadNode::FromCollider(const Collider& collider) {
    GameObject* go = collider.gameObject();
    return go ? go->GetComponentInParent<RoadNode>() : nullptr;
}

}  // namespace cd
