#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Game {

// Keeps its object above a moving target (late in every frame, rotation untouched). Without a
// target set in the scene it takes the main camera once the scene is ready.
class Follower : public cd::Component {
public:
    ~Follower() override;

    cd::Ref<cd::GameObject> target;  // scene-configured, may be absent
    glm::vec3 offset{0.0f, 7.5f, 0.0f};

    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("target", target);
        v("offset", offset);
    }

private:
    void OnInited();
};

}  // namespace Game
