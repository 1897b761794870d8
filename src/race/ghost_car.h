#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "platform/core/component.h"
#include "race/ghost_run.h"

namespace cd {
class GameObject;
}

namespace Game {

// The car of a ghost: the look of a car template and nothing else. It has no collider and no
// body, so the physics never meets it (it takes no pick-up and opens no gate), and no vehicle,
// so nothing drives it but its ghost. Every renderer draws with the ghost material.
class GhostCar : public cd::Component {
public:
    static constexpr const char* kMaterial = "materials/ghost";

    // The footprint of the template's box, for whatever draws the car (the car's own box
    // collider, which the ghost does not carry).
    glm::vec3 center{0.0f};
    glm::vec3 size{1.9f, 1.4f, 4.6f};

    ~GhostCar() override;

    // A ghost car of the template at the pose, a root of the active scene.
    static GhostCar* Create(const std::string& templateName, const GhostPose& pose);
    void MoveTo(const GhostPose& pose);
};

}  // namespace Game
