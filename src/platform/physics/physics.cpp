/*
 * Forwards each call to the current run's physics world and keeps no state of its own, so settings
 * go when that world does.
 */
#include "platform/physics/physics.h"

#include "platform/physics/physics_world.h"

namespace cd {

glm::vec3 Physics::gravity() { return PhysicsWorld::Get().gravity; }
void Physics::SetGravity(const glm::vec3& g) { PhysicsWorld::Get().gravity = g; }
std::optional<float> Physics::groundHeight() { return PhysicsWorld::Get().groundHeight; }
void Physics::SetGroundHeight(std::optional<float> height) { PhysicsWorld::Get().groundHeight = height; }

// Applies in both directions and throws for a layer outside 0 to 31, where the getter below just
// answers false.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) { return PhysicsWorld::Get().IgnoresLayers(a, b); }

int Physics::OverlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results, LayerMask mask,
                           QueryTriggers triggers) {
    return PhysicsWorld::Get().OverlapSphere(center, radius, results, mask, triggers);
}

void Physics::Simulate(float dt) { PhysicsWorld::Get().Step(dt); }
// The reference points into the world, so the next step changes what it shows.
const PhysicsStats& Physics::stats() { return PhysicsWorld::Get().stats(); }

}  // namespace cd
