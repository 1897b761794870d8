#pragma once

#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "app/window/draw_batch.h"

namespace cd {
class ComponentType;
class GameObject;
}  // namespace cd

namespace Game {
class CheckPointTrigger;
}

namespace cd::app {

// Draws the city from above, in a view that follows the player's car and turns with it (the car
// points up the window): roads from the road nodes, buildings (solids with no body) as roofs with
// their shadows, other solids by their colliders, pick-ups by kind, speed cameras closed and open,
// the routes' gates (the one the player drives for now with its arrow), other trigger volumes as
// outlines, moving props and the cars. Without a player's car it looks down from the main camera.
// It reads the loaded scenes and changes nothing in them.
class WorldView {
public:
    // Metres of the world from the top of the window to the bottom.
    static constexpr float kMetresHigh = 140.0f;
    // The gate the player drives for now, and those of other routes.
    static constexpr Color kGate{1.00f, 0.55f, 0.05f, 1.0f};
    static constexpr Color kGateOther{0.78f, 0.66f, 0.48f, 1.0f};
    // A building's roof: from low and warm to tall (40 m and more) and cool.
    static Color RoofColor(float height);

    struct Eye {
        glm::vec2 at{0.0f};       // world x and z the view centres on
        glm::vec2 forward{0, 1};  // unit, world x and z: drawn pointing up
        float pixelsPerMetre = 5.0f;
        glm::vec2 screenAt{0.0f};  // where `at` lands in the window
    };

    // Where the view stands now, for a window of that size; false when nothing is there to follow.
    static bool EyeNow(int width, int height, Eye& eye);
    // A world point (x, z) in window pixels.
    static glm::vec2 ToWindow(const Eye& eye, glm::vec2 world);

    // Draws the ground and the world; returns how many objects it drew.
    int Draw(PaintList& out, int width, int height);

private:
    enum class Role : uint8_t { None, Vehicle, Collectable, Road, Gate, Collider, Prop, Ghost };
    struct Road {
        glm::vec2 a, b;
    };

    Role RoleOf(const ComponentType& type, const void* component);
    void Walk(GameObject& go, bool inVehicle, bool inCollectable);
    void Roads(PaintList& out);
    void Building(glm::vec2 centre, glm::vec2 screenUp, glm::vec2 size, float height);
    void Gate(const Game::CheckPointTrigger& gate, glm::vec2 centre, glm::vec2 screenUp, glm::vec2 size);

    Eye eye_;
    int width_ = 0, height_ = 0;
    int drawn_ = 0;
    DrawBatch ground_, shadows_, solids_, things_, gates_, cars_, ghosts_;
    std::unordered_map<const ComponentType*, Role> roles_;
    std::vector<glm::vec4> nodes_;  // x, z, forward x, forward z
    std::vector<Road> roads_;
    std::vector<glm::vec4> roadsFor_;
};

}  // namespace cd::app
