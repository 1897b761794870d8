#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace cd {

class GameObject;
class Transform;
class Collider;  // the physics layer's; the engine only passes it on

enum CallbackBits : uint32_t {
    kCallsUpdate = 1u << 0,
    kCallsLateUpdate = 1u << 1,
    kCallsFixedUpdate = 1u << 2,
};

// What the engine knows of a component type: its name (for logs and scene files), which per-frame
// callbacks it overrides, and its execution order (lower runs first; equal ones in creation order).
struct ComponentType {
    std::string name;
    uint32_t callbacks = 0;
    int executionOrder = 0;
};

// Base of every behaviour on a scene object. The engine calls the lifecycle methods:
//   Awake       once, when the object is first active in the hierarchy;
//   OnEnable    each time it becomes enabled and active; OnDisable on the way back;
//   Start       once, before its first frame;
//   Update / LateUpdate every frame, FixedUpdate every fixed step;
//   OnTriggerEnter / OnTriggerExit from the physics layer;
//   OnDestroy   once, when it is destroyed (only if it had awoken).
// A callback that throws is logged with the type's name and the frame goes on.
// Overrides of Update, LateUpdate and FixedUpdate must be public: the engine only walks the
// types that have them.
class Component : public Object {
public:
    ~Component() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnDestroy() {}

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const ComponentType& type() const { return *type_; }
    const std::string& typeName() const { return type_->name; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    // Starts a routine owned by this component; it stops when the object is deactivated or
    // destroyed. On an inactive object nothing starts (logged) and the handle is empty.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Calls fn after a delay of game time (or real time); dropped if this component is destroyed.
    uint64_t Invoke(std::function<void()> fn, double delaySeconds, bool realtime = false);
    void CancelInvoke(uint64_t id);
    void CancelAllInvokes();

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneFileBuilder;

    GameObject* gameObject_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;   // OnEnable delivered, OnDisable not yet
    bool destroyedCalled_ = false;
    uint32_t listToken_ = 0;       // invalidates the engine's per-frame list entries
};

namespace detail {
std::string Demangle(const char* name);

template <class T>
constexpr uint32_t CallbacksOf() {
    uint32_t bits = 0;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) bits |= kCallsUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) bits |= kCallsLateUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) bits |= kCallsFixedUpdate;
    return bits;
}

template <class T>
constexpr int ExecutionOrderOf() {
    if constexpr (requires { T::ExecutionOrder; })
        return T::ExecutionOrder;
    else
        return 0;
}
}  // namespace detail

// The type record of T, made on first use. A type may set `static constexpr int ExecutionOrder`.
template <class T>
ComponentType& TypeOf() {
    static ComponentType type{detail::Demangle(typeid(T).name()), detail::CallbacksOf<T>(),
                              detail::ExecutionOrderOf<T>()};
    return type;
}

}  // namespace cd
