/*
 * Builds and rearranges the tree of game objects and reports changes of activity to the engine. An
 * object is owned by its parent's child list or by its scene's roots, so moving it means taking
 * that ownership out, inserting it elsewhere and then updating its links. Creation, attachment,
 * reparenting and SetActive end in UpdateActiveInHierarchy, which settles the flags of a subtree
 * before any component hears of it. Links must be in place before that call, since callbacks may
 * look at the tree. Component's routine and delayed-call methods pass the work to the current
 * engine with the component as owner.
 */
#include "platform/core/game_object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace cd {

namespace detail {
std::string Demangle(const char* name) {
    int status = 0;
    // The demangler returns a buffer from malloc, hence std::free as the deleter. If it fails, the
    // raw name is used.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && d ? d.get() : name;
    // Logs and scene files use the bare type name.
    auto pos = full.rfind("::");
    // Keeps what follows the last scope separator: "cd::Scene" becomes "Scene".
    return pos == std::string::npos ? full : full.substr(pos + 2);
}
}  // namespace detail

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components, newest first.
    while (!children_.empty()) children_.pop_back();
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Scene* scene) {
    Engine& e = Engine::Current();
    if (!scene) scene = e.activeScene();
    if (!scene) scene = e.CreateScene("Untitled");
    std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
    GameObject* raw = go.get();
    scene->AddRoot(std::move(go));
    raw->UpdateActiveInHierarchy(true);
    return raw;
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    // The cast picks the scene overload; a plain nullptr would fit both overloads and not compile.
    if (!parent) return Create(std::move(name), static_cast<Scene*>(nullptr));
    std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
    GameObject* raw = go.get();
    raw->scene_ = parent->scene_;
    raw->parent_ = parent;
    raw->transform_.ParentChanged();
    parent->children_.push_back(std::move(go));
    raw->UpdateActiveInHierarchy(parent->activeInHierarchy_);
    return raw;
}

// The object has no parent or scene until Attach places it and runs the activation.
std::unique_ptr<GameObject> GameObject::NewDetached(std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root counts as having an active parent as long as it is in a scene. A detached object only
    // records its own flag here and stays inactive in the hierarchy.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : scene_ != nullptr;
    UpdateActiveInHierarchy(parentActive);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    // First the flags of the whole subtree, so that a component's Awake or OnEnable already sees
    // its children active (and OnDisable sees them inactive); then the callbacks, parents first.
    std::vector<Ref<GameObject>> changed;
    auto mark = [&](GameObject& g, bool above, auto& self) -> void {
        // An object's own flag survives its parent being switched off: a child with activeSelf_
        // set turns inactive along with the parent and comes back with it, while a child switched
        // off itself stays off.
        bool now = above && g.activeSelf_ && !g.destroyRequested_;
        if (now == g.activeInHierarchy_) return;  // nothing below changes either
        g.activeInHierarchy_ = now;
        changed.emplace_back(&g);
        for (auto& ch : g.children_) self(*ch, now, self);
    };
    bool wasActive = activeInHierarchy_;
    mark(*this, parentActive, mark);
    if (changed.empty()) return;
    // One direction serves the whole list, because a child is not active under an inactive parent
    // and so the objects that changed flipped the same way as this one.
    bool activating = !wasActive;
    Engine* e = Engine::TryCurrent();
    // Without an engine the flags are still updated, but no component is notified.
    if (!e) return;
    for (auto& ref : changed) {
        GameObject* g = ref.get();
        // A callback may have destroyed the object or turned it back; skip what no longer changed.
        if (!g || g->activeInHierarchy_ != activating) continue;
        // Callbacks may add or remove components: walk by index and re-check.
        for (size_t i = 0; i < g->components_.size(); ++i) {
            // If a component's callback calls SetActive(false) during activation, the nested call
            // has already notified the components of the reversal, so the rest of this pass must
            // not activate them.
            if (g->activeInHierarchy_ != activating) break;
            Component* c = g->components_[i].get();
            if (activating)
                e->ComponentActivated(c);
            else
                e->ComponentDeactivated(c);
        }
    }
}

// Owner, type and list entry are set before the engine is told, so the component's first callback
// can use them. On an inactive object the notice waits until UpdateActiveInHierarchy turns it
// active.
Component* GameObject::AddComponent(std::unique_ptr<Component> c, const ComponentType& type) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->type_ = &type;
    components_.push_back(std::move(c));
    if (activeInHierarchy_)
        if (Engine* e = Engine::TryCurrent()) e->ComponentActivated(raw);
    return raw;
}

// Updates links only: the caller has already put the owning pointer into the new parent's children
// or the scene's roots. Passing false for activate lets SetParent restore the transform before any
// callback runs.
void GameObject::AttachTo(GameObject* parent, Scene* scene, bool activate) {
    parent_ = parent;
    transform_.ParentChanged();
    Walk([scene](GameObject& g) { g.scene_ = scene; });
    if (activate) UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : scene != nullptr);
}

// Hands ownership to the caller; dropping the result destroys the object and its subtree. The
// result is null when the object has neither a parent nor a scene.
std::unique_ptr<GameObject> GameObject::DetachSelf() {
    std::unique_ptr<GameObject> owned;
    if (parent_) {
        auto& list = parent_->children_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == this) {
                owned = std::move(*it);
                list.erase(it);
                break;
            }
    } else if (scene_) {
        owned = scene_->RemoveRoot(this);
    }
    parent_ = nullptr;
    transform_.ParentChanged();
    return owned;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Climbs from the new parent to its root. Meeting this object on the way, or at the first
    // step, would mean a cycle in which the subtree owns itself.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) throw std::logic_error("cannot move '" + name_ + "' under its own descendant");
    // The world pose is read before detaching, because it depends on the old parent.
    glm::vec3 pos = transform_.position();
    glm::quat rot = transform_.rotation();
    glm::vec3 scale = transform_.lossyScale();
    // An object moved to the top level stays in its present scene.
    Scene* targetScene = parent ? parent->scene_ : scene_;
    std::unique_ptr<GameObject> self = DetachSelf();
    if (!self) return;
    if (parent) {
        parent->children_.push_back(std::move(self));
    } else {
        targetScene->AddRoot(std::move(self));
    }
    AttachTo(parent, targetScene, false);
    if (worldPositionStays) {
        transform_.SetPositionAndRotation(pos, rot);
        glm::vec3 ps = parent ? parent->transform_.lossyScale() : glm::vec3(1.0f);
        // Dividing by the parent's scale keeps the world size: a world scale of 6 under a parent
        // scaled by 2 gives a local 3. An axis where the parent's scale is zero keeps the world
        // value instead of dividing by zero.
        transform_.SetLocalScale(glm::vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                           ps.z != 0 ? scale.z / ps.z : scale.z));
    }
    // Comes last so that callbacks triggered by the move see the final parent and transform.
    UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : targetScene != nullptr);
}

namespace {

template <class List>
size_t IndexIn(const List& list, const GameObject* go) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go) return i;
    return 0;
}

template <class List>
void MoveTo(List& list, size_t from, size_t to) {
    // The target is the position after the move, so the highest valid one is size - 1, which is
    // the end of the list once the element is taken out. Moving A in [A, B, C] to 5 clamps to 2
    // and gives [B, C, A]. The list must not be empty, or the subtraction wraps.
    to = std::min(to, list.size() - 1);
    auto owned = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(owned));
}

}  // namespace

size_t GameObject::SiblingIndex() const {
    if (parent_) return IndexIn(parent_->children_, this);
    return scene_ ? IndexIn(scene_->roots_, this) : 0;
}

void GameObject::SetSiblingIndex(size_t index) {
    if (parent_) {
        MoveTo(parent_->children_, IndexIn(parent_->children_, this), index);
    } else if (scene_) {
        MoveTo(scene_->roots_, IndexIn(scene_->roots_, this), index);
    }
}

// The path is relative to this object, as in "Body/Arm", and an empty path returns the object
// itself. Inactive children are found too; those waiting to be destroyed are not.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        // The first match in sibling order is final. If two children are named "Body" and only the
        // second has an "Arm", "Body/Arm" returns null.
        for (auto& ch : cur->children_)
            if (ch->name_ == part && !ch->destroyRequested_) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

// Names are joined from the root down. Siblings may share a name, so a path need not identify one
// object.
std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

// --- Component ---------------------------------------------------------------------------------

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (Engine* e = Engine::TryCurrent()) {
        // A component that was disabled when its object became active may not have awoken yet, so
        // enabling it takes the same route as activation. Later toggles only report the changed
        // flag.
        if (on && !awoken_) {
            e->ComponentActivated(this);
        } else {
            e->ComponentEnabledChanged(this);
        }
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyRequested();
}

// The component becomes the routine's owner, so the scheduler ends the routine once the component
// is destroyed.
RoutineHandle Component::StartCoroutine(Routine routine) { return Engine::Current().StartRoutine(this, std::move(routine)); }
void Component::StopCoroutine(RoutineHandle handle) { Engine::Current().StopRoutine(handle); }
void Component::StopAllCoroutines() { Engine::Current().StopRoutines(this); }

uint64_t Component::Invoke(std::function<void()> fn, double delaySeconds, bool realtime) {
    return Engine::Current().AddDelayedCall(this, delaySeconds, realtime, std::move(fn));
}
void Component::CancelInvoke(uint64_t id) { Engine::Current().CancelDelayedCall(id); }
void Component::CancelAllInvokes() { Engine::Current().CancelDelayedCalls(this); }

// Only files a request with the engine, so the object still exists when this returns. Null is
// ignored.
void Destroy(Object* object, float delaySeconds) {
    if (object) Engine::Current().RequestDestroy(object, delaySeconds);
}

}  // namespace cd

namespace cd {
// A given parent takes precedence, and the scene argument is then ignored in favour of the
// parent's scene. Unlike SetParent, this keeps the local transform values, which now apply
// relative to the new parent.
GameObject* GameObject::Attach(std::unique_ptr<GameObject> go, Scene* scene, GameObject* parent) {
    GameObject* raw = go.get();
    if (parent) {
        parent->children_.push_back(std::move(go));
        raw->AttachTo(parent, parent->scene_, true);
    } else {
        if (!scene) scene = Engine::Current().activeScene();
        if (!scene) scene = Engine::Current().CreateScene("Untitled");
        scene->AddRoot(std::move(go));
        raw->AttachTo(nullptr, scene, true);
    }
    return raw;
}
}  // namespace cd
