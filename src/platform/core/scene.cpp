/*
 * Owns a scene's root objects, finds objects by path, and passes ownership of roots in and out.
 */
#include "platform/core/scene.h"

#include <algorithm>

namespace cd {

Scene::~Scene() {
    while (!roots_.empty()) roots_.pop_back();
}

GameObject* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    // Without a slash the position is npos, and the head is the whole path.
    std::string_view head = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != head || r->destroyRequested()) continue;
        if (slash == std::string_view::npos) return r.get();
        // Roots may share a name, so a failed descent moves on to the next one.
        if (GameObject* g = r->Find(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

void Scene::AddRoot(std::unique_ptr<GameObject> o) {
    o->scene_ = this;
    roots_.push_back(std::move(o));
}

// Ownership passes to the caller, so dropping the result destroys the object; null means it was no
// root here.
std::unique_ptr<GameObject> Scene::RemoveRoot(GameObject* o) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [o](auto& p) { return p.get() == o; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

}  // namespace cd
