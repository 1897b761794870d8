#pragma once

#include <glm/glm.hpp>

#include "platform/core/ref.h"
#include "platform/physics/rigidbody.h"
#include "props/mover.h"

// Turns the object's rigid body back and forth between two attitudes (Euler angles in degrees,
// each angle interpolated on its own) with kinematic moves, one step per frame. The body is made
// kinematic, without gravity, when the component is created.
class TweenRotation : public Mover {
public:
    ~TweenRotation() override;

    glm::vec3 StartRotation{0.0f};
    glm::vec3 FinishRotation{0.0f};
    cd::Ref<cd::Rigidbody> rb;

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        ReflectMover(v);
        v("StartRotation", StartRotation);
        v("FinishRotation", FinishRotation);
    }

protected:
    void Place(float t, bool forward) override;
};
