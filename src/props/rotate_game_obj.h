#pragma once

#include <glm/glm.hpp>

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
};
