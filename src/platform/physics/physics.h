#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <span>

namespace cd {

class Collider;

// A set of layers (an object's layer(), 0 to 31), one bit each.
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
constexpr bool InMask(LayerMask mask, int layer) { return (mask & LayerBit(layer)) != 0; }

enum class QueryTriggers { Collide, Ignore };

// What the last physics step did, for benchmarks and tools.
struct PhysicsStats {
    size_t staticColliders = 0;
    size_t bodyColliders = 0;
    size_t bodies = 0;
    size_t contacts = 0;          // trigger pairs inside each other now
    size_t evaluated = 0;         // colliders looked at in the last step (moved, teleported or changed)
    size_t pairTests = 0;         // narrow-phase tests in the last step
    size_t staticsReindexed = 0;  // static colliders whose transform changed before the last step
    size_t events = 0;            // enter and leave callbacks raised by the last step
    size_t leavesMoved = 0;       // body leaves put back into the broadphase in the last step
};

// The physics layer of the running engine. It comes into being with the first collider, rigid
// body or call here in an application run and hooks its step into every fixed step of the engine
// (after FixedUpdate and the fixed-step routines); nothing has to install it. Settings last for
// the run.
//
// A step: teleports and changed colliders are taken in; kinematic bodies make their moves, then
// dynamic bodies fall, move and are stopped by solid colliders and the ground; every collider that
// moved is swept from its previous to its new place against the others, and trigger enter and
// leave callbacks go out, in a fixed order, to every component of both objects and of the rigid
// body's object. A pair of colliders reports only when at least one is a trigger and at least one
// belongs to a rigid body. A body that passes right through a trigger within one step gets an enter
// and a leave in that step.
//
// A collider that is disabled, deactivated or destroyed while inside a trigger ends its pairs with
// one leave, at that moment (a destroy when it takes effect at the end of the frame; inside a
// step's callbacks, after the callbacks before it). The leave goes to the components that are still
// active and enabled - the other object's, and the collider's own object's only when just the
// collider was switched off. A collider on its way out (destroyed, or removed by an earlier callback
// of the same step) starts no new pairs.
class Physics {
public:
    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& g);
    // An endless solid floor at this height that dynamic bodies rest on; at 0 unless changed,
    // none with nullopt.
    static std::optional<float> groundHeight();
    static void SetGroundHeight(std::optional<float> height);

    // Pairs of these layers neither collide nor report triggers.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    // Colliders on the layers of `mask` that overlap the sphere, nearest first (ties in creation
    // order), at most results.size() of them; returns how many it wrote. Bodies are seen where the
    // last step left them.
    static int OverlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results,
                             LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);

    // Runs one step of dt seconds now; the engine's fixed step calls it with the fixed delta time.
    static void Simulate(float dt);
    static const PhysicsStats& stats();
};

}  // namespace cd
