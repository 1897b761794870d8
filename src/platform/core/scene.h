#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"

namespace cd {

enum class LoadSceneMode { Single, Additive };

// A loaded scene: a name and the root objects it owns.
class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    size_t rootCount() const { return roots_.size(); }
    // A root object by name, or a descendant by path "Root/Child".
    GameObject* Find(std::string_view path) const;

    template <class F>
    void Walk(F&& f) {
        for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->Walk(f);
    }

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneManager;

    void AddRoot(std::unique_ptr<GameObject> o);
    std::unique_ptr<GameObject> RemoveRoot(GameObject* o);

    std::string name_;
    bool loaded_ = true;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace cd
