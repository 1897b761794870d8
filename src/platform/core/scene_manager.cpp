/*
 * Queues scene loads by name and carries them out later instead of inside the request. LoadScene
 * and LoadSceneAsync append to two queues in g; AdvanceLoads parses and steps the front
 * asynchronous load, and RunActivations empties the immediate queue before it takes at most one
 * ready asynchronous load. Both kinds end in Activate, which builds from a registered function or
 * a JSON file and hands the result to Engine. Init has to set the resource folder before scene
 * files can be found.
 */
#include "platform/core/scene_manager.h"

#include <algorithm>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/app_static.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene_file.h"
#include "platform/io/preferences.h"

namespace cd {

struct SceneManager::PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;  // null for an immediate load
    size_t step = 0;
    std::shared_ptr<const Json> data;    // parsed file, for asynchronous loads
};

namespace {
using Load = SceneManager::PendingLoad;

struct State {
    std::map<std::string, std::function<void(Scene&)>> builders;
    std::vector<float> steps{0.3f, 0.6f, 0.9f};
    std::vector<Load> immediate;
    std::deque<Load> async;
};

AppStatic<State> g;

std::string FileLabel(const std::string& name) { return "scenes/" + name + ".json"; }

// Every load that fails ends here: said once in the log, and raised for whoever runs the game.
void Failed(const std::string& name, const std::string& why) {
    Log::Errorf("Scene '{}' couldn't be loaded: {}", name, why);
    SceneManager::sceneLoadFailed.Invoke(name, why);
}

std::shared_ptr<const Json> ParseSceneFile(const std::string& name) {
    std::string label = "scenes/" + name;
    return std::make_shared<const Json>(ParseJson(Resources::ReadText(label), FileLabel(name)));
}

}  // namespace

// Builds and activates a scene. Returns an error text, or "" on success; on error nothing changed.
std::string SceneManager::Activate(Load& load) {
    Engine& e = Engine::Current();
    std::vector<std::unique_ptr<GameObject>> roots;
    std::function<void(Scene&)> builder;
    // Reading and building a file finish before the unloading below, which is what lets an error
    // leave the running scenes alone.
    try {
        auto b = g->builders.find(load.name);
        if (b != g->builders.end()) {
            // A copy, so registering the same name again while it runs doesn't replace the
            // function being executed.
            builder = b->second;
        } else {
            if (!load.data) load.data = ParseSceneFile(load.name);
            roots = SceneFileBuilder(FileLabel(load.name)).BuildScene(*load.data);
        }
    } catch (const std::exception& ex) {
        return ex.what();
    }
    if (load.mode == LoadSceneMode::Single) {
        while (!e.scenes().empty()) e.UnloadScene(e.scenes().back().get());
        // What was won in the scene left is on disk before the next one starts.
        Preferences::WaitForWrites();
    }
    Scene* scene = e.CreateScene(load.name);
    if (load.mode == LoadSceneMode::Single || !e.activeScene()) e.SetActiveScene(scene);
    if (builder) {
        // A scene made in code builds straight into the scene: its objects awake as they come.
        Scene* previous = e.activeScene();
        // Templates::Instantiate places objects in the active scene, so the new scene has to be
        // active while its builder runs, even for an additive load.
        e.SetActiveScene(scene);
        try {
            builder(*scene);
        } catch (const std::exception& ex) {
            Log::Errorf("Scene '{}' builder failed: {}", load.name, ex.what());
        }
        if (load.mode == LoadSceneMode::Additive && previous) e.SetActiveScene(previous);
    } else {
        std::vector<GameObject*> raw;
        for (auto& r : roots) {
            raw.push_back(r.get());
            scene->AddRoot(std::move(r));
        }
        // Every object of the file exists before the first one awakes.
        for (GameObject* r : raw) r->AttachTo(nullptr, scene, false);
        for (size_t i = 0; i < raw.size(); ++i) {
            // Awaking one root can request the destruction of a later one; the Ref then reads as
            // absent and that root is skipped.
            Ref<GameObject> ref(raw[i]);
            if (ref) ref->UpdateActiveInHierarchy(true);
        }
    }
    e.loadHistory_.push_back(load.name);
    SceneManager::sceneLoaded.Invoke(scene, load.mode);
    return {};
}

void SceneManager::Init(const std::filesystem::path& resources) {
    Resources::SetRoot(resources.empty() ? std::filesystem::path(CITYDRIVE_SOURCE_RESOURCES) : resources);
}

bool SceneManager::Exists(const std::string& name) {
    if (g->builders.count(name)) return true;
    return !name.empty() && Resources::Exists("scenes/" + name);
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!Exists(name)) {
        Failed(name, "there is no scene of that name");
        return false;
    }
    // Exists looked only for a builder or a file, so a file that doesn't parse still returns true
    // here and is reported through Failed at activation.
    g->immediate.push_back(Load{name, mode, nullptr, 0, nullptr});
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!Exists(name)) {
        Failed(name, "there is no scene of that name");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    g->async.push_back(Load{name, mode, op, 0, nullptr});
    return op;
}

void SceneManager::AdvanceLoads() {
    // One load at a time, in request order: a load held at 0.9 holds back the ones behind it.
    if (g->async.empty()) return;
    Load& head = g->async.front();
    auto& steps = g->steps;
    if (head.step == 0 && !g->builders.count(head.name)) {
        try {
            head.data = ParseSceneFile(head.name);
        } catch (const std::exception& ex) {
            // Name and operation are copied because head refers into the queue and dies with
            // pop_front. The load leaves the queue before the failure handlers run, so they can
            // queue new ones.
            const std::string name = head.name;
            auto op = head.op;
            g->async.pop_front();
            Failed(name, ex.what());
            op->Complete(ex.what());
            return;
        }
    }
    if (head.step < steps.size()) {
        // With the default steps three calls show 0.3, 0.6 and 0.9, and step reaches 3, which
        // RunActivations takes as ready; a step of 1.0 would show as 0.9.
        head.op->SetProgress(std::min(steps[head.step], 0.9f));
        ++head.step;
    }
}

void SceneManager::RunActivations() {
    // The batch is moved out first, so a LoadScene called while a scene awakes joins the next
    // call's batch instead of growing the vector being walked.
    auto immediate = std::move(g->immediate);
    g->immediate.clear();
    for (auto& load : immediate) {
        std::string err = Activate(load);
        if (!err.empty()) Failed(load.name, err);
    }
    while (!g->async.empty()) {
        Load& head = g->async.front();
        bool ready = head.step >= g->steps.size();
        if (!ready || !head.op->allowSceneActivation) break;
        Load load = std::move(head);
        g->async.pop_front();
        std::string err = Activate(load);
        if (!err.empty()) Failed(load.name, err);
        // Completed on failure too, with the error text, so a waiting caller isn't left hanging;
        // on success this comes after sceneLoaded.
        load.op->Complete(err);
        break;  // one activation per frame
    }
}

Scene* SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }
void SceneManager::SetActiveScene(Scene* scene) { Engine::Current().SetActiveScene(scene); }

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : Engine::Current().scenes())
        if (s->name() == name) return s.get();
    return nullptr;
}

size_t SceneManager::sceneCount() { return Engine::Current().scenes().size(); }
Scene* SceneManager::GetSceneAt(size_t i) { return Engine::Current().scenes().at(i).get(); }

void SceneManager::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // A scene owns its root objects and they own what is below, so the whole tree moves with its
    // topmost parent.
    GameObject* root = go;
    while (root->parent()) root = root->parent();
    Scene* target = Engine::Current().persistentScene();
    if (root->scene() == target) return;
    std::unique_ptr<GameObject> owned = root->DetachSelf();
    if (!owned) return;
    target->AddRoot(std::move(owned));
    root->AttachTo(nullptr, target, false);
}

void SceneManager::RegisterScene(const std::string& name, std::function<void(Scene&)> build) {
    // A later registration under the same name replaces the earlier one, also for loads already
    // queued, as Activate looks the builder up when it runs.
    g->builders[name] = std::move(build);
}

// Applies to loads under way too: one that has shown two values is ready at once under a two-value
// list.
void SceneManager::SetAsyncProgressSteps(std::vector<float> steps) { g->steps = std::move(steps); }

}  // namespace cd
