/*
 * Loads scenes as soon as a component starts: at once with additive extras, asynchronously with
 * delayed activation, or the garage on top of what is open.
 */
#include "scene_flow/level_loaders.h"

#include "platform/core/component_registry.h"
#include "platform/core/scene_manager.h"

namespace Game {

void LoadLevel::Start() {
    cd::SceneManager::LoadScene(nextScene, cd::LoadSceneMode::Single);
    // These follow the single load, which replaces the open scenes.
    for (const auto& name : additiveScenes) cd::SceneManager::LoadScene(name, cd::LoadSceneMode::Additive);
}

void SimpleLoader::Start() { StartCoroutine(LoadRoutine()); }

cd::Routine SimpleLoader::LoadRoutine() {
    co_await cd::EndOfFrame();
    auto op = cd::SceneManager::LoadSceneAsync(nextScene, cd::LoadSceneMode::Single);
    if (!op) co_return;
    op->allowSceneActivation = false;
    while (!op->isDone()) {
        // Activation was held back above, so the load can finish only after this permits it.
        if (op->progress() > 0.8f) op->allowSceneActivation = true;
        co_await cd::EndOfFrame();
    }
}

void GarageSceneLoader::Start() { StartCoroutine(LoadRoutine()); }

cd::Routine GarageSceneLoader::LoadRoutine() {
    cd::SceneManager::LoadScene(GarageSceneName, cd::LoadSceneMode::Additive);
    co_await cd::NextFrame();
}

CD_REGISTER_COMPONENT(LoadLevel);
CD_REGISTER_COMPONENT(SimpleLoader);
CD_REGISTER_COMPONENT(GarageSceneLoader);

}  // namespace Game
