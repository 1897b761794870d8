#pragma once

#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "platform/core/ref.h"
#include "platform/physics/shape.h"

namespace cd {
class VehicleCar;
}

namespace cd::app {

// The way along the roads for a car whose goal lies behind the city's buildings: the road nodes of
// the loaded scenes, linked where a car passes between two of them wide of every static solid, and
// the shortest chain of them from the car to its goal. A car that sees its goal is sent straight at
// it. Ways that keep wide of the walls come first, so the car keeps to the roads and leaves the
// alleys between buildings alone; a car that has strayed close to a wall finds its way back by the
// narrower ones.
class RoadRouter {
public:
    // Room kept on each side of the car's path to a solid, m: on the roads, and at the least.
    static constexpr float kWide = 8.0f;
    static constexpr float kClearance = 5.0f;

    // The point the car should steer at now on its way to `goal`: the goal itself when nothing
    // static stands between, else the furthest point of the road route that it can see. Worked out
    // again for a new goal or a new car (a new scene).
    glm::vec3 Toward(VehicleCar& car, const glm::vec3& goal);

    // Whether a car passes from a to b with that much room to every static solid.
    bool Clear(const glm::vec3& a, const glm::vec3& b, float room = kClearance) const;
    size_t nodes() const { return nodes_.size(); }
    size_t solids() const { return solids_.size(); }
    // The route being followed, the goal last; empty while the goal is in sight.
    const std::vector<glm::vec3>& route() const { return route_; }

private:
    void Build();
    bool Plan(const glm::vec3& from, const glm::vec3& goal);
    bool Plan(const glm::vec3& from, const glm::vec3& goal, float room);
    // The furthest point of the route in sight with that much room; false when none is.
    bool Pull(const glm::vec3& from, float room);

    Ref<VehicleCar> builtFor_;
    std::vector<Shape> solids_;
    std::vector<glm::vec3> nodes_;
    std::vector<std::vector<std::pair<int, float>>> links_;  // per node: neighbour, length
    std::vector<glm::vec3> route_;
    glm::vec3 routeGoal_{0.0f};
};

}  // namespace cd::app
