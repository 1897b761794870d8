#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/physics/rigidbody.h"

// Spins the object's rigid body about its own axes with a kinematic move every physics step, by
// degrees per second. The body is made kinematic, without gravity, when the component is created.
class RotateRigidbody : public cd::Component {
public:
    ~RotateRigidbody() override;

    glm::vec3 m_EulerAngleVelocity{0.0f};
    cd::Ref<cd::Rigidbody> rb;

    void Awake() override;
    void FixedUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("m_EulerAngleVelocity", m_EulerAngleVelocity);
    }
};
