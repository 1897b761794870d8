#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/core/ref.h"
#include "platform/physics/aabb_tree.h"
#include "platform/physics/physics.h"
#include "platform/physics/shape.h"

namespace cd {

class Collider;
class Engine;
class GameObject;
class Rigidbody;
class Transform;

// The physics of one application run, behind Physics, Collider and Rigidbody. Colliders and bodies
// register while enabled. Four trees index them: static and body colliders apart (body leaves are
// fat, static ones tight and rebuilt top-down after a bulk load), and triggers apart from solids,
// since a solid mover only looks for triggers and a falling body only for solids. Every collider
// keeps the colliders whose leaves overlap its own (near lists), changed only when a leaf is put
// back into its tree: a moved collider reads its list instead of searching the trees. The
// transforms of static colliders are watched: a static collider is looked at again only when its
// transform reports a change.
class PhysicsWorld {
public:
    // The world of the running engine, made (and hooked into its fixed step) on first use.
    static PhysicsWorld& Get();
    // Null while this run has none.
    static PhysicsWorld* Find();

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);

    // The colliders that are the body's own (with pending changes taken in first), in no set order.
    template <class F>
    void ForEachBodyCollider(const Rigidbody& body, F&& f);
    // The body a collider belongs to as the world sees it: no lookups up the hierarchy.
    Rigidbody* OwnerOf(const Collider& c) const;

    void Step(float dt);
    int OverlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results, LayerMask mask,
                      QueryTriggers triggers);

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    std::optional<float> groundHeight = 0.0f;
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool IgnoresLayers(int a, int b) const;
    const PhysicsStats& stats() const { return stats_; }

private:
    // One object on a collider's parent chain as the last check saw it.
    struct Link {
        GameObject* go;
        GameObject* parent;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    struct ColliderSlot {
        Collider* collider = nullptr;  // null: a free slot
        uint64_t seq = 0;              // registration order, for a stable event and query order
        int body = -1;                 // owning body slot; -1 static
        int tree = -1;                 // which of trees_ holds its leaf
        int proxy = -1;
        bool watched = false;  // static, its transform watched
        Shape shape, prev;     // now, and at the end of the last step
        Aabb bounds, prevBounds;
        glm::vec3 reach{0.0f};        // shape.Reach()
        Aabb leaf;                    // its box in its tree
        glm::vec3 leafHeading{0.0f};  // a body's: which way it moved along each axis when its leaf was made
        // On a root body's own object: the rotation and scale its volume was last made for, and the
        // centre's offset from the object then.
        bool offsetKept = false;
        glm::quat keptRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 keptScale{1.0f};
        glm::vec3 keptOffset{0.0f};
        // A body's collider: the step that last set the shape and the leaf, and the body's pose then.
        uint64_t shapeStep = 0;
        glm::vec3 shapedPosition{0.0f};
        glm::quat shapedRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 disp{0.0f};  // swept displacement in evalStep
        uint64_t evalStep = 0;
        uint64_t lookStep = 0;  // the step that listed it in looking_
        uint64_t mark = 0;
        bool pending = false;  // owner and shape to be worked out again
        bool forced = false;   // look at it in the next step even if it did not move
        std::vector<int> contacts;
        // The colliders it could report with whose leaves overlap its own. A pair whose volumes
        // (swept over the step) overlap has overlapping leaves, so these are all a moved collider
        // looks at; the lists change only when a leaf is inserted or removed.
        std::vector<int> near;
        // A solid's: the solids whose leaves overlap its own, where one of the two is a body's.
        std::vector<int> nearSolids;
        // A body's collider: the objects from the collider's up to the body's.
        std::vector<Link> chain;
    };
    // A solid of a dynamic body during its move, and the obstacles near it (a range of obstacles_).
    struct Solid {
        int id;
        int layer;
        Shape shape;
        bool kept = false;  // the collider's volume as it was but for the centre
        size_t first = 0, count = 0;
    };
    // A body's collider ids. Most bodies have one or two, kept inline so that a walk over the bodies
    // reads no other memory; beyond that they all move to the heap.
    class IdList {
    public:
        const int* begin() const { return heap_.empty() ? inline_.data() : heap_.data(); }
        const int* end() const { return begin() + size_; }
        size_t size() const { return size_; }
        void push_back(int id) {
            if (heap_.empty() && size_ < inline_.size()) {
                inline_[size_++] = id;
                return;
            }
            if (heap_.empty()) heap_.assign(inline_.begin(), inline_.begin() + static_cast<long>(size_));
            heap_.push_back(id);
            ++size_;
        }
        // Keeps the order of the rest.
        void erase(int id) {
            if (!heap_.empty()) {
                std::erase(heap_, id);
                size_ = heap_.size();
                return;
            }
            auto last = inline_.begin() + static_cast<long>(size_);
            if (std::remove(inline_.begin(), last, id) != last) --size_;
        }

    private:
        std::array<int, 2> inline_{};
        std::vector<int> heap_;
        size_t size_ = 0;
    };
    struct BodySlot {
        Rigidbody* body = nullptr;
        Transform* transform = nullptr;  // its object's, which lives as long as the body
        uint64_t seq = 0;
        // As the last step left it (taken in at the start of a step when moved by hand since), and
        // the transform's version then.
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        uint32_t seenVersion = 0;
        int depth = 0;
        bool carried = false;  // another body is among its parents
        IdList colliders;
    };
    struct Contact {
        bool delivered = false;  // the enter went out, so a leave is owed
    };
    struct Event {
        Ref<Collider> a, b;            // a is the trigger when only one is
        Ref<GameObject> aBody, bBody;  // the bodies' objects when they differ from the colliders'
        bool enter = true;
        bool passThrough = false;  // entered and left within one step; no contact is kept
        int enterIndex = -1;       // a pass-through leave: its enter, which must have gone out
        bool delivered = false;
    };
    enum class ChainState { Same, Moved, Broken };
    enum Tree { kStaticSolid, kStaticTrigger, kBodySolid, kBodyTrigger, kTreeCount };
    static constexpr unsigned kAllTrees = 0xf;
    static constexpr unsigned kSolidTrees = 1u << kStaticSolid | 1u << kBodySolid;

    static uint64_t PairKey(int a, int b);
    int BodyId(const Rigidbody& body) const;
    int FindOwner(const Collider& c) const;
    int FindOwnerFrom(const GameObject* g) const;
    void Refresh(int id);
    void Attach(int id, int owner);
    void Detach(int id);
    void BuildChain(int id);
    ChainState CheckChain(ColliderSlot& s);
    static void WatchedTransformChanged(Transform& t);
    void StaticMoved(Transform& t);
    void Force(int id);
    void MarkEvaluate(int id);
    void Look(int id);
    Shape BodyColliderShape(ColliderSlot& s, const Transform& bodyTransform);
    // True when the body's move changed only the centre of the collider's volume, which it gives.
    static bool KeptCenter(const ColliderSlot& s, const Transform& bodyTransform, glm::vec3& center);
    void SetBodyColliderShape(int id, const Shape& shape);
    // The same, with the body's pose the shape was made for.
    void SetBodyColliderShape(int id, const Shape& shape, const glm::vec3& bodyPosition, const glm::quat& bodyRotation);
    // The same for a volume that is the one it has but for the centre.
    void MoveBodyCollider(int id, const glm::vec3& center, const glm::vec3& bodyPosition,
                          const glm::quat& bodyRotation);
    void KeepPrevious(ColliderSlot& s) const;
    void FitLeaf(int id, const glm::vec3& bodyPosition, const glm::quat& bodyRotation);
    void LinkNear(int id);
    void UnlinkNear(int id);
    // Collider ids in registration order, so what meets what never depends on how lists were built.
    void SortBySeq(std::vector<int>::iterator first, std::vector<int>::iterator last) const;
    void SortBodies();
    void FlushPending();
    void Prefetch(int bodyId) const;
    void MoveBodies(float dt);
    void StepDynamic(BodySlot& b, int bodyId, float dt);
    void GatherObstacles(Solid& so, int bodyId, float reach);
    bool IsObstacle(const ColliderSlot& s, int bodyId, int layer) const;
    void FinishBodies();
    void FinishBody(BodySlot& b);
    void TakeTeleport(BodySlot& b);
    void FindTriggerEvents();
    void EvaluatePair(int a, int b);
    bool Eligible(const ColliderSlot& a, const ColliderSlot& b) const;
    void AddContact(int a, int b);
    void EndContact(int a, int b, bool deliverLeave);
    void QueueEvent(int a, int b, bool enter, bool passThrough);
    void DeliverEvents();
    // otherMayBeGoing: `other` may have had its destroy requested (a leave, the second half of a meeting).
    void Send(Collider* self, GameObject* bodyObject, Collider& other, bool enter, bool otherMayBeGoing);
    template <class F>
    void QueryTrees(unsigned trees, const Aabb& box, F&& f);
    unsigned TriggerQueryTrees(const ColliderSlot& s) const;

    Engine* engine_;
    uint64_t systemId_ = 0;
    std::vector<ColliderSlot> slots_;
    std::vector<int> freeSlots_;
    std::vector<BodySlot> bodies_;
    std::vector<int> freeBodies_;
    size_t statics_ = 0;
    size_t staticsMoved_ = 0;  // since the last step
    std::vector<int> pending_;
    std::vector<int> forced_;
    std::array<AabbTree, kTreeCount> trees_;
    std::array<size_t, kTreeCount> insertsSinceRebuild_{};
    std::unordered_map<uint64_t, Contact> contacts_;
    std::vector<Event> events_;
    std::array<uint32_t, 32> ignoredLayers_{};
    uint64_t seq_ = 0;
    uint64_t step_ = 0;
    uint64_t mark_ = 0;
    bool bodiesChanged_ = true;  // order_ is to be sorted again
    bool anyCarried_ = false;
    uint64_t hierarchyVersion_ = 0;
    bool stepping_ = false;
    bool dispatching_ = false;
    PhysicsStats stats_;
    // An overlap query's find.
    struct Hit {
        float distance;
        uint64_t seq;
        Collider* collider;
    };
    // Scratch lists kept between steps and queries to spare allocations.
    std::vector<int> candidates_;
    std::vector<int> looking_;
    std::vector<int> order_;
    std::vector<int> broken_;
    std::vector<int> unfinished_;  // bodies the move pass could not finish
    std::vector<Solid> solids_;
    std::vector<int> obstacles_;
    std::vector<Hit> hits_;
};

template <class F>
void PhysicsWorld::ForEachBodyCollider(const Rigidbody& body, F&& f) {
    if (!stepping_) FlushPending();
    int id = BodyId(body);
    if (id < 0) return;
    for (int c : bodies_[static_cast<size_t>(id)].colliders) f(*slots_[static_cast<size_t>(c)].collider);
}

}  // namespace cd
