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
// the loaded scenes, linked where a car fits between two of them past every static solid, and the
// shortest chain of them from the car to its goal. A car that sees its goal is sent straight at it.
class RoadRouter {
public:
    // Room kept on each side of the car's path to a solid, m.
    static constexpr float kClearance = 5.0f;

    // The point the car should steer at now on its way to `goal`: the goal itself when nothing
    // static stands between, else the furthest point of the road route that it can see. Worked out
    // again for a new goal or a new car (a new scene).
    glm::vec3 Toward(VehicleCar& car, const glm::vec3& goal);

    // Whether a car passes from a to b without touching a static solid.
    bool Clear(const glm::vec3& a, const glm::vec3& b) const;
    size_t nodes() const { return nodes_.size(); }
    size_t solids() const { return solids_.size(); }
    // The route being followed, the goal last; empty while the goal is in sight.
    const std::vector<glm::vec3>& route() const { return route_; }

private:
    void Build();
    bool Plan(const glm::vec3& from, const glm::vec3& goal);

    Ref<VehicleCar> builtFor_;
    std::vector<Shape> solids_;
    std::vector<glm::vec3> nodes_;
    std::vector<std::vector<std::pair<int, float>>> links_;  // per node: neighbour, length
    std::vector<glm::vec3> route_;
    glm::vec3 routeGoal_{0.0f};
};

}  // namespace cd::app
