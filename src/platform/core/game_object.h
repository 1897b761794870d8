#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace cd {

class Scene;

// A scene object: a name, an active flag, a transform, components and children. Its scene owns
// it when it is a root; otherwise its parent does. Create objects with GameObject::Create.
class GameObject : public Object {
public:
    ~GameObject() override;

    // A new active root object in the given scene (default: the active scene) or under a parent.
    static GameObject* Create(std::string name = "GameObject", Scene* scene = nullptr);
    static GameObject* Create(std::string name, GameObject* parent);
    // An object in no scene: no lifecycle callbacks run until it is attached. The scene loader
    // builds a whole file this way before anything awakes.
    static std::unique_ptr<GameObject> NewDetached(std::string name);
    // Puts a detached object into a scene (or under a parent) and awakens it if active.
    static GameObject* Attach(std::unique_ptr<GameObject> go, Scene* scene, GameObject* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }
    Scene* scene() const { return scene_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    // The place among its parent's children (or its scene's roots), which is also the drawing and
    // layout order of an interface; moving it there shifts the ones after it along.
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A descendant by a path of names, "Panel/Button".
    GameObject* Find(std::string_view path) const;
    // The path of names from the scene root, "Canvas/Panel/Button".
    std::string Path() const;

    template <class T, class... A>
    T* AddComponent(A&&... args);
    Component* AddComponent(std::unique_ptr<Component> c, const ComponentType& type);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Walks this object and its descendants, depth first, parents before children.
    template <class F>
    void Walk(F&& f);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class SceneManager;
    friend class SceneFileBuilder;

    explicit GameObject(std::string name);
    void UpdateActiveInHierarchy(bool parentActive);
    void AttachTo(GameObject* parent, Scene* scene, bool activate);
    std::unique_ptr<GameObject> DetachSelf();

    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    Transform transform_{this};
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// --- templates -----------------------------------------------------------------------------

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...), TypeOf<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyRequested())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyRequested())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class F>
void GameObject::Walk(F&& f) {
    f(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Walk(f);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto visit = [&](const GameObject& o, auto& self) -> void {
        if (!includeInactive && !o.activeInHierarchy_) return;
        for (auto* t : o.GetComponents<T>()) out.push_back(t);
        for (auto& ch : o.children_) self(*ch, self);
    };
    visit(*this, visit);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace cd
