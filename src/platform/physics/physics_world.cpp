#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "platform/core/app_static.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace cd {
namespace {

// The world lives for one application run: a new engine starts without one.
struct WorldHolder {
    std::unique_ptr<PhysicsWorld> world;
    WorldHolder() {
        AppStatics::Register([this] { world.reset(); });
    }
};

WorldHolder& Holder() {
    static WorldHolder holder;
    return holder;
}

// A body's leaf grows by a margin, and ahead of it (on each axis it moves along) by a few steps of
// its last motion and a few of its own sizes: a leaf is put back into its tree only when the body
// leaves it, and then its near lists are worked out again.
constexpr float kFatMargin = 0.1f;
constexpr float kPredict = 4.0f;
constexpr float kPredictSizes = 4.0f;
constexpr float kSkin = 1e-4f;  // stop this short of a solid, so the next step starts clear
constexpr int kSlideIterations = 3;
constexpr int kPushIterations = 4;
constexpr float kObstacleMargin = 0.5f;  // obstacles are searched this far beyond a move's reach
constexpr size_t kFetchAhead = 4;        // bodies whose memory is asked for ahead of their turn
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

int Depth(const GameObject* go) {
    int d = 0;
    for (const GameObject* p = go->parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

// --- the run's world -----------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
    Engine& engine = Engine::Current();
    auto& w = Holder().world;
    if (!w || w->engine_ != &engine) {
        w.reset();
        w = std::make_unique<PhysicsWorld>(engine);
    }
    return *w;
}

PhysicsWorld* PhysicsWorld::Find() {
    auto& w = Holder().world;
    Engine* engine = Engine::TryCurrent();
    return w && engine && w->engine_ == engine ? w.get() : nullptr;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine) {
    Transform::SetWatchHandler(&PhysicsWorld::WatchedTransformChanged);
    systemId_ = engine.AddSystem(SystemSlot::Physics, [] {
        if (PhysicsWorld* w = Find()) w->Step(Time::fixedDeltaTime());
    });
}

PhysicsWorld::~PhysicsWorld() {
    if (Engine::TryCurrent() == engine_) engine_->RemoveSystem(systemId_);
    for (auto& s : slots_) {
        if (!s.collider) continue;
        if (s.watched) s.collider->transform()->Unwatch();
        s.collider->slot_ = -1;
    }
    for (auto& b : bodies_)
        if (b.body) b.body->slot_ = -1;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) throw std::invalid_argument("layers are 0 to 31");
    if (ignore) {
        ignoredLayers_[static_cast<size_t>(a)] |= 1u << b;
        ignoredLayers_[static_cast<size_t>(b)] |= 1u << a;
    } else {
        ignoredLayers_[static_cast<size_t>(a)] &= ~(1u << b);
        ignoredLayers_[static_cast<size_t>(b)] &= ~(1u << a);
    }
}

bool PhysicsWorld::IgnoresLayers(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignoredLayers_[static_cast<size_t>(a)] >> b) & 1u;
}

uint64_t PhysicsWorld::PairKey(int a, int b) {
    auto lo = static_cast<uint64_t>(std::min(a, b)), hi = static_cast<uint64_t>(std::max(a, b));
    return lo << 32 | hi;
}

template <class F>
void PhysicsWorld::QueryTrees(unsigned trees, const Aabb& box, F&& f) {
    for (int t = 0; t < kTreeCount; ++t)
        if (trees & (1u << t)) trees_[static_cast<size_t>(t)].Query(box, f);
}

// Where a moved collider can find partners that report: a trigger meets anything, a solid only
// triggers, and static colliders only bodies.
unsigned PhysicsWorld::TriggerQueryTrees(const ColliderSlot& s) const {
    bool body = s.body >= 0;
    if (s.tree == kStaticTrigger || s.tree == kBodyTrigger)
        return body ? kAllTrees : (1u << kBodySolid | 1u << kBodyTrigger);
    return body ? (1u << kStaticTrigger | 1u << kBodyTrigger) : 1u << kBodyTrigger;
}

// --- registration --------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.slot_ >= 0) return;
    int id;
    if (!freeSlots_.empty()) {
        id = freeSlots_.back();
        freeSlots_.pop_back();
        slots_[static_cast<size_t>(id)] = ColliderSlot{};
    } else {
        id = static_cast<int>(slots_.size());
        slots_.emplace_back();
    }
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    s.collider = &c;
    s.seq = ++seq_;
    s.pending = true;
    c.slot_ = id;
    // Its owner is worked out at the next step or query: the rigid body beside it may not have
    // registered yet.
    pending_.push_back(id);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    int id = c.slot_;
    c.slot_ = -1;
    if (id < 0 || static_cast<size_t>(id) >= slots_.size() || slots_[static_cast<size_t>(id)].collider != &c) return;
    // End its pairs while both colliders exist, so the leave can name the other one.
    std::vector<int> partners = slots_[static_cast<size_t>(id)].contacts;
    for (int p : partners) EndContact(id, p, true);
    Detach(id);
    slots_[static_cast<size_t>(id)] = ColliderSlot{};
    freeSlots_.push_back(id);
    if (!stepping_) DeliverEvents();
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    int id = c.slot_;
    if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return;
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    if (s.collider != &c || s.pending) return;
    s.pending = true;
    pending_.push_back(id);
}

void PhysicsWorld::AddBody(Rigidbody& b) {
    if (b.slot_ >= 0) return;
    int id;
    if (!freeBodies_.empty()) {
        id = freeBodies_.back();
        freeBodies_.pop_back();
    } else {
        id = static_cast<int>(bodies_.size());
        bodies_.emplace_back();
    }
    BodySlot& s = bodies_[static_cast<size_t>(id)];
    s = BodySlot{};
    s.body = &b;
    s.transform = b.transform();
    s.seq = ++seq_;
    s.position = s.transform->position();
    s.rotation = s.transform->rotation();
    s.seenVersion = s.transform->version();
    b.slot_ = id;
    bodiesChanged_ = true;
    // Colliders below it that were static (or another body's) may be its own now.
    for (Collider* c : b.gameObject()->GetComponentsInChildren<Collider>()) ColliderChanged(*c);
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
    int id = b.slot_;
    b.slot_ = -1;
    if (id < 0 || static_cast<size_t>(id) >= bodies_.size() || bodies_[static_cast<size_t>(id)].body != &b) return;
    const IdList& own = bodies_[static_cast<size_t>(id)].colliders;
    std::vector<int> list(own.begin(), own.end());
    for (int c : list) {
        Detach(c);
        ColliderSlot& s = slots_[static_cast<size_t>(c)];
        if (!s.pending) {
            s.pending = true;
            pending_.push_back(c);
        }
    }
    bodies_[static_cast<size_t>(id)] = BodySlot{};
    freeBodies_.push_back(id);
    bodiesChanged_ = true;
}

int PhysicsWorld::BodyId(const Rigidbody& body) const {
    int id = body.slot_;
    return id >= 0 && static_cast<size_t>(id) < bodies_.size() && bodies_[static_cast<size_t>(id)].body == &body ? id
                                                                                                                 : -1;
}

Rigidbody* PhysicsWorld::OwnerOf(const Collider& c) const {
    int id = c.slot_;
    if (id < 0 || static_cast<size_t>(id) >= slots_.size()) return c.attachedRigidbody();
    const ColliderSlot& s = slots_[static_cast<size_t>(id)];
    if (s.collider != &c || s.pending) return c.attachedRigidbody();
    return s.body >= 0 ? bodies_[static_cast<size_t>(s.body)].body : nullptr;
}

int PhysicsWorld::FindOwner(const Collider& c) const { return FindOwnerFrom(c.gameObject()); }

int PhysicsWorld::FindOwnerFrom(const GameObject* from) const {
    for (const GameObject* g = from; g; g = g->parent())
        for (auto& comp : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb->slot_ >= 0 && bodies_[static_cast<size_t>(rb->slot_)].body == rb) return rb->slot_;
    return -1;
}

void PhysicsWorld::Refresh(int id) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    s.pending = false;
    int owner = FindOwner(*s.collider);
    Detach(id);
    Attach(id, owner);
    Force(id);
}

void PhysicsWorld::Attach(int id, int owner) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    s.body = owner;
    s.shape = s.prev = s.collider->worldShape();
    s.reach = s.shape.Reach();
    s.bounds = s.prevBounds = Shape::BoundsAt(s.shape.center, s.reach);
    s.offsetKept = false;
    s.shapeStep = step_;
    bool trigger = s.collider->isTrigger();
    s.tree = owner < 0 ? (trigger ? kStaticTrigger : kStaticSolid) : (trigger ? kBodyTrigger : kBodySolid);
    s.leaf = owner < 0 ? s.bounds : s.bounds.Expanded(kFatMargin);
    s.proxy = trees_[static_cast<size_t>(s.tree)].Insert(s.leaf, id);
    ++insertsSinceRebuild_[static_cast<size_t>(s.tree)];
    LinkNear(id);
    if (owner < 0) {
        s.collider->transform()->Watch();
        s.watched = true;
        ++statics_;
    } else {
        const Transform* bt = bodies_[static_cast<size_t>(owner)].transform;
        s.shapedPosition = bt->position();
        s.shapedRotation = bt->rotation();
        BuildChain(id);
        bodies_[static_cast<size_t>(owner)].colliders.push_back(id);
    }
}

void PhysicsWorld::Detach(int id) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    UnlinkNear(id);
    if (s.proxy >= 0) {
        trees_[static_cast<size_t>(s.tree)].Remove(s.proxy);
        s.proxy = -1;
        s.tree = -1;
    }
    if (s.watched) {
        s.collider->transform()->Unwatch();
        s.watched = false;
        --statics_;
    }
    if (s.body >= 0) {
        bodies_[static_cast<size_t>(s.body)].colliders.erase(id);
        s.body = -1;
    }
    s.chain.clear();
}

void PhysicsWorld::BuildChain(int id) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    s.chain.clear();
    GameObject* stop = bodies_[static_cast<size_t>(s.body)].body->gameObject();
    for (GameObject* g = s.collider->gameObject(); g; g = g->parent()) {
        const Transform* t = g->transform();
        s.chain.push_back({g, g->parent(), t->localPosition(), t->localRotation(), t->localScale()});
        if (g == stop) break;
    }
}

// Compares a body collider's chain with the objects as they are, taking in the poses that moved.
// Only objects that the chain itself shows to be the current parents are looked at, so a stale
// link is never followed.
PhysicsWorld::ChainState PhysicsWorld::CheckChain(ColliderSlot& s) {
    GameObject* g = s.collider->gameObject();
    // The body's own pose (and its parent: a carried body) is the body's business, not the chain's.
    size_t posed = s.chain.size() - 1;
    bool moved = false;
    for (size_t i = 0; i < posed; ++i) {
        Link& l = s.chain[i];
        if (g != l.go || g->parent() != l.parent) return ChainState::Broken;
        const Transform* t = g->transform();
        if (t->localPosition() != l.position || t->localRotation() != l.rotation || t->localScale() != l.scale) {
            moved = true;
            l.position = t->localPosition();
            l.rotation = t->localRotation();
            l.scale = t->localScale();
        }
        g = l.parent;
    }
    if (g != s.chain.back().go) return ChainState::Broken;
    return moved ? ChainState::Moved : ChainState::Same;
}

void PhysicsWorld::WatchedTransformChanged(Transform& t) {
    if (PhysicsWorld* w = Find()) w->StaticMoved(t);
}

// Moving a static collider is a teleport: it is re-indexed and looked at where it is now.
void PhysicsWorld::StaticMoved(Transform& t) {
    for (auto& comp : t.gameObject()->components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || c->slot_ < 0 || static_cast<size_t>(c->slot_) >= slots_.size()) continue;
        const ColliderSlot& s = slots_[static_cast<size_t>(c->slot_)];
        if (s.collider != c || !s.watched || s.pending) continue;
        ++staticsMoved_;
        ColliderChanged(*c);
    }
}

void PhysicsWorld::Force(int id) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    if (s.forced) return;
    s.forced = true;
    forced_.push_back(id);
}

void PhysicsWorld::MarkEvaluate(int id) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    if (s.evalStep == step_) return;
    s.evalStep = step_;
    s.disp = s.shape.center - s.prev.center;
    ++stats_.evaluated;
    // Only what has anything near can meet anything. A leaf put back later in the step may
    // bring something near: LinkNear looks again then.
    if (!s.near.empty() || !s.contacts.empty()) Look(id);
}

void PhysicsWorld::Look(int id) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    if (s.lookStep == step_) return;
    s.lookStep = step_;
    looking_.push_back(id);
}

// For a collider on a root body's own object whose rotation and scale are those its volume was last
// worked out for, only the centre moves: the collider itself is not read. The centre's offset is
// worked out as the collider does, so the volume is the same to the bit.
bool PhysicsWorld::KeptCenter(const ColliderSlot& s, const Transform& bt, glm::vec3& center) {
    if (s.chain.size() != 1 || bt.parent() || !s.offsetKept || bt.localRotation() != s.keptRotation ||
        bt.localScale() != s.keptScale)
        return false;
    center = bt.localPosition() + s.keptOffset;
    return true;
}

Shape PhysicsWorld::BodyColliderShape(ColliderSlot& s, const Transform& bt) {
    if (glm::vec3 center; KeptCenter(s, bt, center)) {
        Shape shape = s.shape;
        shape.center = center;
        return shape;
    }
    if (s.chain.size() != 1 || bt.parent()) return s.collider->worldShape();
    const glm::quat& q = bt.localRotation();
    const glm::vec3& scale = bt.localScale();
    s.keptRotation = q;
    s.keptScale = scale;
    s.keptOffset = q * (s.collider->center() * scale);
    s.offsetKept = true;
    return s.collider->worldShape();
}

void PhysicsWorld::SetBodyColliderShape(int id, const Shape& shape) {
    const Transform* bt = bodies_[static_cast<size_t>(slots_[static_cast<size_t>(id)].body)].transform;
    SetBodyColliderShape(id, shape, bt->position(), bt->rotation());
}

void PhysicsWorld::KeepPrevious(ColliderSlot& s) const {
    if (s.shapeStep == step_) return;
    // The first move of this step: what it had is where the last step left it.
    s.prev = s.shape;
    s.prevBounds = s.bounds;
    s.shapeStep = step_;
}

void PhysicsWorld::SetBodyColliderShape(int id, const Shape& shape, const glm::vec3& bodyPosition,
                                        const glm::quat& bodyRotation) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    KeepPrevious(s);
    s.shape = shape;
    s.reach = shape.Reach();
    s.bounds = Shape::BoundsAt(shape.center, s.reach);
    FitLeaf(id, bodyPosition, bodyRotation);
}

void PhysicsWorld::MoveBodyCollider(int id, const glm::vec3& center, const glm::vec3& bodyPosition,
                                    const glm::quat& bodyRotation) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    KeepPrevious(s);
    s.shape.center = center;
    s.bounds = Shape::BoundsAt(center, s.reach);
    FitLeaf(id, bodyPosition, bodyRotation);
}

void PhysicsWorld::FitLeaf(int id, const glm::vec3& bodyPosition, const glm::quat& bodyRotation) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    const Shape& shape = s.shape;
    s.shapedPosition = bodyPosition;
    s.shapedRotation = bodyRotation;
    // The leaf must cover the whole sweep of this step, which starts from the volume as it is now
    // put back where it was, for the trigger queries of the others and for its own near list.
    glm::vec3 d = shape.center - s.prev.center;
    Aabb tight = s.prevBounds.Union(s.bounds.Swept(-d));
    if (s.leaf.Contains(tight)) return;
    AabbTree& tree = trees_[static_cast<size_t>(s.tree)];
    glm::vec3 size = s.bounds.max - s.bounds.min;
    glm::vec3 grow(kFatMargin);
    // A moving solid's next search for obstacles reaches as far as it moves, and a margin beyond:
    // its leaf covers that too, so the search reads its near list instead of the trees.
    if (s.tree == kBodySolid && !bodies_[static_cast<size_t>(s.body)].body->isKinematic_)
        grow = glm::max(grow, glm::vec3(glm::length(d) + kObstacleMargin + kFatMargin));
    glm::vec3 ahead = d * kPredict + glm::sign(d) * size * kPredictSizes;
    Aabb fat = Aabb{tight.min - grow, tight.max + grow}.Swept(ahead);
    // Along an axis where it turned back since its leaf was made (a prop swinging to and fro), the
    // leaf reaches as far behind as ahead, so a body that comes and goes stays inside it.
    glm::vec3 back = glm::abs(ahead) * glm::vec3(glm::lessThan(d * s.leafHeading, glm::vec3(0.0f)));
    fat = {fat.min - back, fat.max + back};
    s.leafHeading = glm::sign(d);
    tree.Update(s.proxy, tight, fat);
    s.leaf = fat;
    ++stats_.leavesMoved;
    UnlinkNear(id);
    LinkNear(id);
}

void PhysicsWorld::SortBySeq(std::vector<int>::iterator first, std::vector<int>::iterator last) const {
    auto bySeq = [this](int x, int y) {
        return slots_[static_cast<size_t>(x)].seq < slots_[static_cast<size_t>(y)].seq;
    };
    // Mostly listed in that order already: the bodies are walked in it.
    if (!std::is_sorted(first, last, bySeq)) std::sort(first, last, bySeq);
}

void PhysicsWorld::LinkNear(int id) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    const Aabb& leaf = s.leaf;
    auto link = [&](std::vector<int> ColliderSlot::*list) {
        return [&, list](int o) {
            if (o == id) return;
            ColliderSlot& other = slots_[static_cast<size_t>(o)];
            if (s.body >= 0 && other.body == s.body) return;  // a body's own colliders never meet
            (s.*list).push_back(o);
            (other.*list).push_back(id);
            if (stepping_ && other.evalStep == step_) Look(o);
        };
    };
    QueryTrees(TriggerQueryTrees(s), leaf, link(&ColliderSlot::near));
    if (s.tree == kStaticSolid)
        QueryTrees(1u << kBodySolid, leaf, link(&ColliderSlot::nearSolids));
    else if (s.tree == kBodySolid)
        QueryTrees(kSolidTrees, leaf, link(&ColliderSlot::nearSolids));
    if (stepping_ && s.evalStep == step_ && !s.near.empty()) Look(id);
}

void PhysicsWorld::UnlinkNear(int id) {
    ColliderSlot& s = slots_[static_cast<size_t>(id)];
    for (auto list : {&ColliderSlot::near, &ColliderSlot::nearSolids}) {
        for (int o : s.*list) {
            std::vector<int>& theirs = slots_[static_cast<size_t>(o)].*list;
            auto it = std::find(theirs.begin(), theirs.end(), id);
            if (it == theirs.end()) continue;
            *it = theirs.back();
            theirs.pop_back();
        }
        (s.*list).clear();
    }
}

void PhysicsWorld::FlushPending() {
    for (size_t i = 0; i < pending_.size(); ++i) {
        int id = pending_[i];
        ColliderSlot& s = slots_[static_cast<size_t>(id)];
        if (s.collider && s.pending) Refresh(id);
    }
    pending_.clear();
    // A scene load inserts leaf after leaf; a tree built from the top at once answers far faster.
    for (size_t t = 0; t < trees_.size(); ++t) {
        if (insertsSinceRebuild_[t] > 32 && insertsSinceRebuild_[t] * 4 > trees_[t].leafCount()) {
            trees_[t].Rebuild();
            insertsSinceRebuild_[t] = 0;
        }
    }
}

// --- the step ------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    if (stepping_ || dispatching_)
        throw std::logic_error("a physics step cannot run inside another step or its callbacks");
    stepping_ = true;
    ++step_;
    stats_.pairTests = 0;
    stats_.events = 0;
    stats_.leavesMoved = 0;
    stats_.evaluated = 0;
    looking_.clear();
    try {
        stats_.staticsReindexed = staticsMoved_;
        staticsMoved_ = 0;
        FlushPending();
        MoveBodies(dt);
        FinishBodies();
        FindTriggerEvents();
    } catch (...) {
        stepping_ = false;
        throw;
    }
    stepping_ = false;
    stats_.staticColliders = statics_;
    stats_.bodyColliders = trees_[kBodySolid].leafCount() + trees_[kBodyTrigger].leafCount();
    stats_.bodies = bodies_.size() - freeBodies_.size();
    DeliverEvents();
    stats_.contacts = contacts_.size();
}

// Parents before children, so a carried body starts from where its carrier took it. Sorted again
// only when bodies come or go or an object anywhere changes its parent.
void PhysicsWorld::SortBodies() {
    if (!bodiesChanged_ && hierarchyVersion_ == Transform::hierarchyVersion()) return;
    bodiesChanged_ = false;
    hierarchyVersion_ = Transform::hierarchyVersion();
    order_.clear();
    anyCarried_ = false;
    for (size_t id = 0; id < bodies_.size(); ++id) {
        BodySlot& b = bodies_[id];
        if (!b.body) continue;
        b.depth = Depth(b.body->gameObject());
        const GameObject* above = b.body->gameObject()->parent();
        b.carried = above && FindOwnerFrom(above) >= 0;
        anyCarried_ = anyCarried_ || b.carried;
        order_.push_back(static_cast<int>(id));
    }
    std::sort(order_.begin(), order_.end(), [this](int x, int y) {
        const BodySlot& a = bodies_[static_cast<size_t>(x)];
        const BodySlot& b = bodies_[static_cast<size_t>(y)];
        return a.depth != b.depth ? a.depth < b.depth : a.seq < b.seq;
    });
}

// Moved by hand since the last step: a teleport, which sweeps nothing.
void PhysicsWorld::TakeTeleport(BodySlot& b) {
    if (b.transform->version() == b.seenVersion) return;  // untouched since the step left it
    glm::vec3 p = b.transform->position();
    glm::quat r = b.transform->rotation();
    b.seenVersion = b.transform->version();
    // A new scale changes the volumes where the body stands: that counts as a teleport too.
    bool posed = p != b.position || r != b.rotation;
    for (int c : b.colliders) {
        ColliderSlot& s = slots_[static_cast<size_t>(c)];
        Shape now = BodyColliderShape(s, *b.transform);
        if (!posed && now == s.shape) continue;
        SetBodyColliderShape(c, now, p, r);
        s.prev = s.shape;
        s.prevBounds = s.bounds;
        Force(c);
    }
    b.position = p;
    b.rotation = r;
}

// A body's object, transform and volumes lie apart on the heap, and a step reads them all: they
// are asked for a few bodies ahead, so that the walk over the bodies does not wait for each.
void PhysicsWorld::Prefetch(int bodyId) const {
    auto fetch = [](const void* p, size_t size) {
        const char* c = static_cast<const char*>(p);
        for (size_t o = 0; o < size; o += 64) __builtin_prefetch(c + o);
    };
    const BodySlot& b = bodies_[static_cast<size_t>(bodyId)];
    if (!b.body) return;
    fetch(b.body, sizeof(Rigidbody));
    fetch(b.transform, sizeof(Transform));
    for (int c : b.colliders) fetch(&slots_[static_cast<size_t>(c)], sizeof(ColliderSlot));
}

void PhysicsWorld::MoveBodies(float dt) {
    SortBodies();
    broken_.clear();
    unfinished_.clear();
    // A carried body is looked at before any carrier moves it. The others, which no move of
    // another body can reach, are taken in, moved when kinematic, and finished in one pass.
    if (anyCarried_)
        for (int id : order_)
            if (bodies_[static_cast<size_t>(id)].carried) TakeTeleport(bodies_[static_cast<size_t>(id)]);
    for (size_t i = 0; i < order_.size(); ++i) {
        int id = order_[i];
        if (i + kFetchAhead < order_.size()) Prefetch(order_[i + kFetchAhead]);
        BodySlot& b = bodies_[static_cast<size_t>(id)];
        if (!b.carried) TakeTeleport(b);
        Rigidbody& rb = *b.body;
        if (!rb.isKinematic_ || b.carried) unfinished_.push_back(id);
        if (!rb.isKinematic_) continue;
        Transform* t = b.transform;
        bool asked = rb.moveRotation_ || rb.movePosition_;
        if (rb.moveRotation_) t->SetRotation(*rb.moveRotation_);
        if (rb.movePosition_) t->SetPosition(*rb.movePosition_);
        rb.moveRotation_.reset();
        rb.movePosition_.reset();
        if (!b.carried) {
            FinishBody(b);
        } else if (asked) {
            // Dynamic bodies meet its solids where they are now.
            for (int c : b.colliders) SetBodyColliderShape(c, BodyColliderShape(slots_[static_cast<size_t>(c)], *t));
        }
    }
    for (size_t i = 0; i < unfinished_.size(); ++i) {
        int id = unfinished_[i];
        if (i + kFetchAhead < unfinished_.size()) Prefetch(unfinished_[i + kFetchAhead]);
        BodySlot& b = bodies_[static_cast<size_t>(id)];
        if (!b.body->isKinematic_) StepDynamic(b, id, dt);
    }
}

bool PhysicsWorld::IsObstacle(const ColliderSlot& s, int bodyId, int layer) const {
    return s.collider && !s.collider->isTrigger() && (s.body < 0 || s.body != bodyId) &&
           s.collider->isActiveAndEnabled() && !IgnoresLayers(layer, s.collider->gameObject()->layer());
}

void PhysicsWorld::StepDynamic(BodySlot& b, int bodyId, float dt) {
    Rigidbody& rb = *b.body;
    Transform* t = b.transform;
    glm::vec3 pos = t->position();
    glm::quat rot = t->rotation();
    glm::vec3 v = rb.velocity_;
    bool turned = true;
    if (rb.moveRotation_) {
        rot = *rb.moveRotation_;
    } else if (float w = glm::length(rb.angularVelocity_); w > 0.0f) {
        rot = glm::normalize(glm::angleAxis(w * dt, rb.angularVelocity_ / w) * rot);
    } else {
        turned = false;
    }
    glm::vec3 target;
    if (rb.movePosition_) {
        target = *rb.movePosition_;
    } else {
        if (rb.useGravity_) v += gravity * dt;
        target = pos + v * dt;
    }
    rb.movePosition_.reset();
    rb.moveRotation_.reset();
    if (turned) t->SetRotation(rot);

    // Its solid volumes at the start of the move, already turned: the move itself is a translation.
    solids_.clear();
    obstacles_.clear();
    for (int c : b.colliders) {
        ColliderSlot& s = slots_[static_cast<size_t>(c)];
        if (s.tree != kBodySolid) continue;
        glm::vec3 center;
        int layer = (s.chain.size() == 1 ? rb.gameObject() : s.collider->gameObject())->layer();
        bool kept = KeptCenter(s, *t, center);
        solids_.push_back({c, layer, BodyColliderShape(s, *t), kept});
    }
    auto shift = [&](const glm::vec3& by) {
        pos += by;
        for (auto& s : solids_) s.shape.center += by;
    };

    // Sweep and slide: stop at the first solid on the way, keep what runs along its surface. The
    // slides never take it further than the move's length, so one search for obstacles serves.
    glm::vec3 d = target - pos;
    float reach = glm::length(d) + kObstacleMargin;
    for (auto& so : solids_) GatherObstacles(so, bodyId, reach);
    if (solids_.empty()) {
        shift(d);
        d = glm::vec3(0.0f);
    }
    for (int it = 0; it < kSlideIterations; ++it) {
        float len2 = glm::dot(d, d);
        if (len2 < 1e-12f) break;
        float best = 1.0f;
        glm::vec3 normal(0.0f);
        for (auto& so : solids_) {
            for (size_t k = so.first; k < so.first + so.count; ++k) {
                ++stats_.pairTests;
                SweepHit h = Sweep(so.shape, d, slots_[static_cast<size_t>(obstacles_[k])].shape);
                if (h.hit && !h.startsInside && h.time < best) {
                    best = h.time;
                    normal = h.normal;
                }
            }
            if (groundHeight && d.y < 0.0f) {
                float low = so.shape.Lowest();
                if (low >= *groundHeight && low + d.y < *groundHeight) {
                    float tg = (*groundHeight - low) / d.y;
                    if (tg < best) {
                        best = tg;
                        normal = kUp;
                    }
                }
            }
        }
        float travel = best >= 1.0f ? 1.0f : std::max(0.0f, best - kSkin / std::sqrt(len2));
        shift(d * travel);
        if (best >= 1.0f) break;
        v -= std::min(0.0f, glm::dot(v, normal)) * normal;
        glm::vec3 rest = d * (1.0f - travel);
        d = rest - std::min(0.0f, glm::dot(rest, normal)) * normal;
    }

    // Push out of what it still overlaps (resting contacts, things that moved into it), deepest
    // first, along the shortest way out; the velocity into the surface goes.
    float pushed = 0.0f;
    for (int it = 0; it < kPushIterations; ++it) {
        float deepest = 0.0f;
        glm::vec3 normal = kUp;
        int hit = -1;
        for (auto& so : solids_) {
            for (size_t k = so.first; k < so.first + so.count; ++k) {
                ++stats_.pairTests;
                Penetration p;
                if (Penetrate(so.shape, slots_[static_cast<size_t>(obstacles_[k])].shape, p) && p.depth > deepest) {
                    deepest = p.depth;
                    normal = p.normal;
                    hit = obstacles_[k];
                }
            }
            if (groundHeight) {
                float depth = *groundHeight - so.shape.Lowest();
                if (depth > deepest) {
                    deepest = depth;
                    normal = kUp;
                    hit = -1;
                }
            }
        }
        if (deepest <= 0.0f) break;
        int otherBody = hit >= 0 ? slots_[static_cast<size_t>(hit)].body : -1;
        Rigidbody* ob = otherBody >= 0 ? bodies_[static_cast<size_t>(otherBody)].body : nullptr;
        float mine = 1.0f;
        if (ob && !ob->isKinematic_) {
            // Two dynamic bodies share the push by mass and meet in an inelastic knock.
            float ma = rb.mass_, mb = ob->mass_;
            mine = mb / (ma + mb);
            glm::vec3 theirs = -normal * (deepest * (1.0f - mine));
            Transform* ot = bodies_[static_cast<size_t>(otherBody)].transform;
            ot->SetPosition(ot->position() + theirs);
            for (int oc : bodies_[static_cast<size_t>(otherBody)].colliders)
                SetBodyColliderShape(oc, slots_[static_cast<size_t>(oc)].shape.Translated(theirs));
            float vn = glm::dot(v - ob->velocity_, normal);
            if (vn < 0.0f) {
                float j = -vn * ma * mb / (ma + mb);
                v += normal * (j / ma);
                ob->velocity_ -= normal * (j / mb);
            }
        } else {
            v -= std::min(0.0f, glm::dot(v, normal)) * normal;
        }
        shift(normal * (deepest * mine));
        // Pushed beyond the searched surroundings: look again from here.
        pushed += deepest * mine;
        if (pushed > kObstacleMargin) {
            pushed = 0.0f;
            obstacles_.clear();
            for (auto& so : solids_) GatherObstacles(so, bodyId, kObstacleMargin);
        }
    }
    t->SetPosition(pos);
    rb.velocity_ = v;
    for (auto& so : solids_) {
        if (so.kept)
            MoveBodyCollider(so.id, so.shape.center, t->position(), t->rotation());
        else
            SetBodyColliderShape(so.id, so.shape, t->position(), t->rotation());
    }
}

void PhysicsWorld::GatherObstacles(Solid& so, int bodyId, float reach) {
    so.first = obstacles_.size();
    Aabb box = so.shape.Bounds().Expanded(reach);
    const ColliderSlot& self = slots_[static_cast<size_t>(so.id)];
    auto take = [&](int o) {
        if (IsObstacle(slots_[static_cast<size_t>(o)], bodyId, so.layer)) obstacles_.push_back(o);
    };
    if (self.leaf.Contains(box)) {
        // Within its own leaf: whatever the search could meet overlaps that leaf, so it is listed.
        for (int o : self.nearSolids) {
            const ColliderSlot& other = slots_[static_cast<size_t>(o)];
            if (other.leaf.Overlaps(box)) take(o);
        }
    } else {
        QueryTrees(kSolidTrees, box, take);
    }
    so.count = obstacles_.size() - so.first;
    // Met in registration order, however the lists and trees were built.
    SortBySeq(obstacles_.begin() + static_cast<long>(so.first), obstacles_.end());
}

void PhysicsWorld::FinishBodies() {
    for (int id : unfinished_) {
        BodySlot& b = bodies_[static_cast<size_t>(id)];
        if (b.body) FinishBody(b);
    }
    // Re-parented away: maybe another body's now, or static.
    for (int c : broken_)
        if (slots_[static_cast<size_t>(c)].collider) Refresh(c);
}

// Where the step left the body: its volumes that moved are looked at for triggers.
void PhysicsWorld::FinishBody(BodySlot& b) {
    const Transform* t = b.transform;
    glm::vec3 p = t->position();
    glm::quat r = t->rotation();
    bool moved = p != b.position || r != b.rotation;
    b.position = p;
    b.rotation = r;
    b.seenVersion = t->version();
    for (int c : b.colliders) {
        ColliderSlot& s = slots_[static_cast<size_t>(c)];
        // A collider on the body's own object has nothing between them to check.
        ChainState chain = s.chain.size() == 1 ? ChainState::Same : CheckChain(s);
        if (chain == ChainState::Broken) {
            broken_.push_back(c);
            continue;
        }
        if (!moved && chain == ChainState::Same && !s.forced) continue;
        // The move may already have put the volume (and its leaf) where the body is now.
        bool placed =
            chain == ChainState::Same && s.shapeStep == step_ && s.shapedPosition == p && s.shapedRotation == r;
        if (glm::vec3 center; placed) {
        } else if (KeptCenter(s, *t, center)) {
            MoveBodyCollider(c, center, p, r);
        } else {
            SetBodyColliderShape(c, BodyColliderShape(s, *t), p, r);
        }
        if (!s.forced && s.shape.center == s.prev.center && s.shape == s.prev) continue;
        MarkEvaluate(c);
    }
}

// --- triggers ------------------------------------------------------------------------------

void PhysicsWorld::FindTriggerEvents() {
    for (int id : forced_) {
        ColliderSlot& s = slots_[static_cast<size_t>(id)];
        if (s.collider && s.forced) {
            MarkEvaluate(id);
            s.forced = false;
        }
    }
    forced_.clear();
    // What can meet anything looks in registration order.
    SortBySeq(looking_.begin(), looking_.end());
    for (int a : looking_) {
        ColliderSlot& s = slots_[static_cast<size_t>(a)];
        Aabb box = s.prevBounds.Union(s.bounds.Swept(-s.disp));
        candidates_.clear();
        ++mark_;
        auto add = [&](int o) {
            ColliderSlot& other = slots_[static_cast<size_t>(o)];
            if (o == a || other.mark == mark_) return;
            other.mark = mark_;
            candidates_.push_back(o);
        };
        for (int o : s.near) {
            const ColliderSlot& other = slots_[static_cast<size_t>(o)];
            if (other.leaf.Overlaps(box)) add(o);
        }
        for (int o : s.contacts) add(o);
        SortBySeq(candidates_.begin(), candidates_.end());
        for (int b : candidates_) {
            const ColliderSlot& other = slots_[static_cast<size_t>(b)];
            // Two colliders that both moved meet once, when the earlier one looks.
            if (other.evalStep == step_ && other.seq < s.seq) continue;
            EvaluatePair(a, b);
        }
    }
    looking_.clear();
}

bool PhysicsWorld::Eligible(const ColliderSlot& a, const ColliderSlot& b) const {
    const Collider* ca = a.collider;
    const Collider* cb = b.collider;
    if (!ca->isTrigger() && !cb->isTrigger()) return false;
    if (a.body < 0 && b.body < 0) return false;  // static things do not notice each other
    if (a.body >= 0 && a.body == b.body) return false;
    if (!ca->isActiveAndEnabled() || !cb->isActiveAndEnabled()) return false;
    return !IgnoresLayers(ca->gameObject()->layer(), cb->gameObject()->layer());
}

void PhysicsWorld::EvaluatePair(int a, int b) {
    ColliderSlot& sa = slots_[static_cast<size_t>(a)];
    ColliderSlot& sb = slots_[static_cast<size_t>(b)];
    bool inside = contacts_.count(PairKey(a, b)) != 0;
    if (!Eligible(sa, sb)) {
        if (inside) EndContact(a, b, true);
        return;
    }
    ++stats_.pairTests;
    bool now = Overlap(sa.shape, sb.shape);
    if (inside) {
        if (!now) EndContact(a, b, true);
        return;
    }
    if (now) {
        AddContact(a, b);
        QueueEvent(a, b, true, false);
        return;
    }
    // Not inside at either end: did the one pass through the other on the way?
    glm::vec3 rel = sa.disp - (sb.evalStep == step_ ? sb.disp : glm::vec3(0.0f));
    if (rel == glm::vec3(0.0f)) return;
    if (Sweep(sa.shape.Translated(-rel), rel, sb.shape).hit) {
        QueueEvent(a, b, true, true);
        QueueEvent(a, b, false, true);
    }
}

void PhysicsWorld::AddContact(int a, int b) {
    contacts_[PairKey(a, b)] = Contact{};
    slots_[static_cast<size_t>(a)].contacts.push_back(b);
    slots_[static_cast<size_t>(b)].contacts.push_back(a);
}

void PhysicsWorld::EndContact(int a, int b, bool deliverLeave) {
    auto it = contacts_.find(PairKey(a, b));
    if (it == contacts_.end()) return;
    bool owed = it->second.delivered;
    contacts_.erase(it);
    std::erase(slots_[static_cast<size_t>(a)].contacts, b);
    std::erase(slots_[static_cast<size_t>(b)].contacts, a);
    if (deliverLeave && owed) QueueEvent(a, b, false, false);
}

void PhysicsWorld::QueueEvent(int a, int b, bool enter, bool passThrough) {
    if (!slots_[static_cast<size_t>(a)].collider->isTrigger() && slots_[static_cast<size_t>(b)].collider->isTrigger())
        std::swap(a, b);
    auto bodyObject = [this](int id) -> GameObject* {
        const ColliderSlot& s = slots_[static_cast<size_t>(id)];
        if (s.body < 0) return nullptr;
        GameObject* g = bodies_[static_cast<size_t>(s.body)].body->gameObject();
        return g == s.collider->gameObject() ? nullptr : g;
    };
    Event e;
    e.a = slots_[static_cast<size_t>(a)].collider;
    e.b = slots_[static_cast<size_t>(b)].collider;
    e.aBody = bodyObject(a);
    e.bBody = bodyObject(b);
    e.enter = enter;
    e.passThrough = passThrough;
    if (passThrough && !enter) e.enterIndex = static_cast<int>(events_.size()) - 1;
    events_.push_back(std::move(e));
}

void PhysicsWorld::DeliverEvents() {
    if (dispatching_) return;  // the running delivery picks the new ones up
    dispatching_ = true;
    struct Done {
        PhysicsWorld* w;
        ~Done() {
            w->events_.clear();
            w->dispatching_ = false;
        }
    } done{this};
    // A leave is one of the last callbacks of a collider whose destroy was requested (its
    // OnDisable queues it), so it still reaches the one left behind; an enter needs both alive.
    auto collider = [](const Ref<Collider>& r, bool enter) {
        return enter ? r.get() : static_cast<Collider*>(Object::Resolve(r.handle()));
    };
    // Callbacks may disable colliders, which queues their leaves here: walk by index.
    for (size_t i = 0; i < events_.size(); ++i) {
        Event e = events_[i];
        Collider* a = collider(e.a, e.enter);
        Collider* b = collider(e.b, e.enter);
        if (!a || !b) continue;
        if (e.enter) {
            if (a->slot_ < 0 || b->slot_ < 0) continue;  // one of them has gone meanwhile
            if (!a->isActiveAndEnabled() || !b->isActiveAndEnabled()) {
                // Destroyed by an earlier callback: no new pairs for it, and no leave owed.
                if (!e.passThrough) EndContact(a->slot_, b->slot_, false);
                continue;
            }
            if (!e.passThrough) {
                auto it = contacts_.find(PairKey(a->slot_, b->slot_));
                if (it == contacts_.end() || it->second.delivered) continue;
                it->second.delivered = true;
            }
        } else if (e.passThrough && !events_[static_cast<size_t>(e.enterIndex)].delivered) {
            continue;
        }
        events_[i].delivered = true;
        ++stats_.events;
        Send(a, e.aBody.get(), *b, e.enter, !e.enter);
        // The other half of the same meeting: it is heard even when the first half's callback
        // destroyed its own side (a gate that removes itself on entry), as long as it is in memory.
        a = collider(e.a, false);
        b = collider(e.b, false);
        if (a && b) Send(b, e.bBody.get(), *a, e.enter, true);
    }
}

void PhysicsWorld::Send(Collider* self, GameObject* bodyObject, Collider& other, bool enter, bool otherMayBeGoing) {
    std::vector<Ref<Component>> targets;
    for (auto& c : self->gameObject()->components()) targets.emplace_back(c.get());
    if (bodyObject)
        for (auto& c : bodyObject->components()) targets.emplace_back(c.get());
    const Handle otherHandle = other.handle();
    const char* what = enter ? "OnTriggerEnter" : "OnTriggerExit";
    for (auto& ref : targets) {
        Component* c = ref.get();
        // The other one may be going away (a leave), but it must still be in memory.
        Object* still = otherMayBeGoing ? Object::Resolve(otherHandle) : Object::ResolveLive(otherHandle);
        Collider* o = still ? &other : nullptr;
        if (!o) return;
        if (!c || !c->isActiveAndEnabled()) continue;
        engine_->SafeCall(c, what, [&] {
            if (enter)
                c->OnTriggerEnter(*o);
            else
                c->OnTriggerExit(*o);
        });
    }
}

// --- queries -------------------------------------------------------------------------------

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results, LayerMask mask,
                                QueryTriggers triggers) {
    if (results.empty() || !(radius >= 0.0f)) return 0;
    if (!stepping_) FlushPending();
    Shape probe = Shape::Sphere(center, radius);
    std::vector<Hit>& hits = hits_;
    hits.clear();
    QueryTrees(triggers == QueryTriggers::Ignore ? kSolidTrees : kAllTrees, probe.Bounds(), [&](int id) {
        const ColliderSlot& s = slots_[static_cast<size_t>(id)];
        Collider* c = s.collider;
        if (triggers == QueryTriggers::Ignore && c->isTrigger()) return;
        if (!InMask(mask, c->gameObject()->layer()) || !c->isActiveAndEnabled()) return;
        if (Overlap(probe, s.shape)) hits.push_back({Distance(s.shape, center), s.seq, c});
    });
    size_t n = std::min(hits.size(), results.size());
    std::partial_sort(hits.begin(), hits.begin() + static_cast<long>(n), hits.end(), [](const Hit& x, const Hit& y) {
        return x.distance != y.distance ? x.distance < y.distance : x.seq < y.seq;
    });
    for (size_t i = 0; i < n; ++i) results[i] = hits[i].collider;
    return static_cast<int>(n);
}

}  // namespace cd
