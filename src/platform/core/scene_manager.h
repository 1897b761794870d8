#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/async_operation.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/scene.h"

namespace cd {

// Loads scenes by name: resources/scenes/NAME.json, or a scene registered in code (tests).
// Single mode replaces every loaded scene but the surviving objects; additive adds to them.
class SceneManager {
public:
    // The immediate load: the scene is in place at the end of this frame. False (logged) when
    // there is no scene of that name.
    static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads over a few frames. Progress climbs to 0.9, where it waits while allowSceneActivation
    // is false; activation happens at the end of a frame, and completion callbacks run in the
    // next frame's completion phase. Null (logged) when there is no scene of that name.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static bool Exists(const std::string& name);

    static Scene* GetActiveScene();
    static void SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(const std::string& name);
    static size_t sceneCount();
    static Scene* GetSceneAt(size_t i);
    // Moves the object's root into the scene that survives every load.
    static void DontDestroyOnLoad(GameObject* go);

    // A scene built by code, loadable by name like a file.
    static void RegisterScene(const std::string& name, std::function<void(Scene&)> build);
    // The progress values an asynchronous load shows, one per frame; it is ready to activate once
    // it has shown the last (0.9 unless set otherwise, as no load shows more before activation).
    static void SetAsyncProgressSteps(std::vector<float> steps);

    // Raised after a scene has been loaded and its objects have awoken.
    static inline StaticEvent<Scene*, LoadSceneMode> sceneLoaded;
    // Raised when a load fails (no such scene, a file that does not read, a builder that
    // throws), with the scene's name and why; the log has said it already.
    static inline StaticEvent<const std::string&, const std::string&> sceneLoadFailed;

    // The first component of the type on an active object in the loaded scenes (surviving
    // objects last), or null.
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // Engine plumbing.
    static void Init(const std::filesystem::path& resources);
    static void AdvanceLoads();
    static void RunActivations();

    struct PendingLoad;

private:
    static std::string Activate(PendingLoad& load);
    template <class F>
    static void ForEachObject(F&& f);
};

template <class F>
void SceneManager::ForEachObject(F&& f) {
    Engine& e = Engine::Current();
    bool stop = false;
    auto visit = [&](Scene& s) {
        for (size_t i = 0; i < s.roots().size() && !stop; ++i)
            s.roots()[i]->Walk([&](GameObject& g) {
                if (!stop && f(g)) stop = true;
            });
    };
    for (size_t i = 0; i < e.scenes().size() && !stop; ++i) visit(*e.scenes()[i]);
    if (!stop) visit(*e.persistentScene());
}

template <class T>
T* SceneManager::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    ForEachObject([&](GameObject& g) {
        if (g.destroyRequested() || (!includeInactive && !g.activeInHierarchy())) return false;
        found = g.GetComponent<T>();
        return found != nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> SceneManager::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    ForEachObject([&](GameObject& g) {
        if (g.destroyRequested() || (!includeInactive && !g.activeInHierarchy())) return false;
        for (T* t : g.GetComponents<T>()) out.push_back(t);
        return false;
    });
    return out;
}

}  // namespace cd
