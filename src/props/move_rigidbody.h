#pragma once

#include <glm/glm.hpp>

#include "platform/core/ref.h"
#include "platform/physics/rigidbody.h"
#include "props/mover.h"

// Moves the object's rigid body back and forth between two world positions with kinematic moves:
// in loop mode one step per physics step, a one-shot leg one step per frame. The body is made
// kinematic right after the first move.
class MoveRigidbody : public Mover {
public:
    ~MoveRigidbody() override;

    glm::vec3 StartPosition{0.0f};
    glm::vec3 FinishPosition{0.0f};
    cd::Ref<cd::Rigidbody> rb;

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        ReflectMover(v);
        v("StartPosition", StartPosition);
        v("FinishPosition", FinishPosition);
    }

protected:
    void Place(float t, bool forward) override;
    void AfterFirstStep() override;
    bool LoopOnPhysicsStep() const override { return true; }

private:
    cd::Rigidbody& Body() const;
};
