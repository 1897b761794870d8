#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace Game {

// Loads a scene, then more scenes additively, with the immediate load, before its first frame.
class LoadLevel : public cd::Component {
public:
    std::string nextScene;
    std::vector<std::string> additiveScenes;

    void Start() override;

    template <class V>
    void Reflect(V& v) {
        v("nextScene", nextScene);
        v("additiveScenes", additiveScenes);
    }
};

// Loads a scene asynchronously and lets it activate once it is past 80 %.
class SimpleLoader : public cd::Component {
public:
    std::string nextScene;

    void Start() override;

    template <class V>
    void Reflect(V& v) {
        v("nextScene", nextScene);
    }

private:
    cd::Routine LoadRoutine();
};

// Adds the garage scene to the menu.
class GarageSceneLoader : public cd::Component {
public:
    static constexpr const char* GarageSceneName = "Garage";

    void Start() override;

private:
    cd::Routine LoadRoutine();
};

}  // namespace Game
