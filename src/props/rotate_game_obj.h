#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"

// Spins the object about its own axes, every frame, by degrees per second of game time.
class RotateGameObj : public cd::Component {
public:
    ~RotateGameObj() override;

    glm::vec3 m_EulerAngleVelocity{0.0f};

    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("m_EulerAngleVelocity", m_EulerAngleVelocity);
    }

private:
    // The last frame's turn: at a steady frame rate every frame turns by the same, so it is
    // worked out once (every spinning pick-up runs this each frame).
    glm::vec3 lastStep_{0.0f};
    glm::quat turn_{1.0f, 0.0f, 0.0f, 0.0f};
    bool turnKnown_ = false;
};
