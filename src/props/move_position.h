#pragma once

#include <glm/glm.hpp>

#include "props/mover.h"

// Slides the object's local position back and forth around where it stands when the move begins:
// from there + PosDelta to there - PosDelta, one step per frame.
class MovePosition : public Mover {
public:
    ~MovePosition() override;

    glm::vec3 PosDelta{0.0f};

    template <class V>
    void Reflect(V& v) {
        ReflectMover(v);
        v("PosDelta", PosDelta);
    }

protected:
    void Begin() override;
    void Place(float t, bool forward) override;

private:
    glm::vec3 start_{0.0f};
    glm::vec3 finish_{0.0f};
};
