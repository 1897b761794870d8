#pragma once

#include <glm/glm.hpp>

#include "props/mover.h"

// Moves the object's world position back and forth between two points, one step per frame.
class TweenPosition : public Mover {
public:
    ~TweenPosition() override;

    glm::vec3 StartPosition{0.0f};
    glm::vec3 FinishPosition{0.0f};

    template <class V>
    void Reflect(V& v) {
        ReflectMover(v);
        v("StartPosition", StartPosition);
        v("FinishPosition", FinishPosition);
    }

protected:
    void Place(float t, bool forward) override;
};
