/*
 * Picks the point a car should steer at when static solids may block its way. Each call of Toward
 * tries the straight line first, then the stored route, and plans afresh when neither serves.
 * Clear is the one test behind linking, planning and trimming, so Build collects solids_ before it
 * links the nodes. Plan replaces route_, and Pull cuts it from the front.
 */
#include "app/road_router.h"

#include <algorithm>
#include <limits>
#include <queue>

#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/collider.h"
#include "platform/traffic/road_node.h"
#include "platform/vehicle/vehicle_car.h"

namespace cd::app {
namespace {

constexpr float kLinkReach = 50.0f;   // m: nodes further apart are not linked directly
constexpr float kProbeHeight = 1.0f;  // m above the road: the height of a car's body
constexpr float kSameGoal = 1.0f;     // m: a goal that moved less keeps its route

glm::vec3 AtProbe(glm::vec3 p) {
    p.y = kProbeHeight;
    return p;
}

}  // namespace

bool RoadRouter::Clear(const glm::vec3& a, const glm::vec3& b, float room) const {
    glm::vec3 from = AtProbe(a), d = AtProbe(b) - from;
    Shape probe = Shape::Sphere(from, room);
    // Box round the whole sweep, to skip far solids cheaply: from x = 0 to x = 10 with room 5 it
    // spans -5 to 15, so a solid starting at x = 16 is passed over.
    glm::vec3 lo = glm::min(from, from + d) - glm::vec3(room);
    glm::vec3 hi = glm::max(from, from + d) + glm::vec3(room);
    for (const Shape& solid : solids_) {
        Aabb box = solid.Bounds();
        if (box.max.x < lo.x || box.min.x > hi.x || box.max.z < lo.z || box.min.z > hi.z || box.max.y < lo.y ||
            box.min.y > hi.y)
            continue;
        SweepHit hit = Sweep(probe, d, solid);
        // A start already within `room` of a solid counts as blocked in every direction, even away
        // from it, which is why callers try again with less room.
        if (hit.hit || hit.startsInside) return false;
    }
    return true;
}

void RoadRouter::Build() {
    solids_.clear();
    nodes_.clear();
    links_.clear();
    route_.clear();
    // What stands still and stops a car: solid colliders with no body to move them (the city's
    // buildings). Moving props and cars have bodies and get out of the way or are driven round.
    for (Collider* c : SceneManager::FindObjectsOfType<Collider>())
        if (c->enabled() && !c->isTrigger() && !c->attachedRigidbody()) solids_.push_back(c->worldShape());
    for (RoadNode* n : SceneManager::FindObjectsOfType<RoadNode>()) nodes_.push_back(n->position());
    links_.resize(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i)
        for (size_t j = i + 1; j < nodes_.size(); ++j) {
            float length = glm::distance(nodes_[i], nodes_[j]);
            // Links need the wide room, so a narrower plan gains other ways on and off the graph,
            // but no further links.
            if (length > kLinkReach || !Clear(nodes_[i], nodes_[j], kWide)) continue;
            links_[i].push_back({static_cast<int>(j), length});
            links_[j].push_back({static_cast<int>(i), length});
        }
}

bool RoadRouter::Plan(const glm::vec3& from, const glm::vec3& goal) {
    return Plan(from, goal, kWide) || Plan(from, goal, kClearance);
}

// Dijkstra's search from several starts: every node with a clear line from the car begins at its
// straight distance, and the goal is joined on afterwards.
bool RoadRouter::Plan(const glm::vec3& from, const glm::vec3& goal, float room) {
    route_.clear();
    routeGoal_ = goal;
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> distance(nodes_.size(), inf);
    std::vector<int> previous(nodes_.size(), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (Clear(from, nodes_[i], room)) {
            distance[i] = glm::distance(from, nodes_[i]);
            open.push({distance[i], static_cast<int>(i)});
        }
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        // Left over from before a shorter way was found: a node pushed at 70 and again at 60 is
        // handled at 60, and the 70 is dropped here.
        if (d > distance[static_cast<size_t>(i)]) continue;
        for (auto [j, length] : links_[static_cast<size_t>(i)])
            if (d + length < distance[static_cast<size_t>(j)]) {
                distance[static_cast<size_t>(j)] = d + length;
                previous[static_cast<size_t>(j)] = i;
                open.push({d + length, j});
            }
    }
    int last = -1;
    float best = inf;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (distance[i] == inf) continue;
        // The sum decides, not the nearest node: 30 to a node plus 40 to the goal loses to 50 plus
        // 10.
        float total = distance[i] + glm::distance(nodes_[i], goal);
        if (total < best && Clear(nodes_[i], goal, room)) {
            best = total;
            last = static_cast<int>(i);
        }
    }
    if (last < 0) return false;
    for (int i = last; i >= 0; i = previous[static_cast<size_t>(i)]) route_.push_back(nodes_[static_cast<size_t>(i)]);
    std::reverse(route_.begin(), route_.end());
    route_.push_back(goal);
    return true;
}

bool RoadRouter::Pull(const glm::vec3& from, float room) {
    // Those before the point are behind the car now.
    for (size_t i = route_.size(); i-- > 0;)
        if (Clear(from, route_[i], room)) {
            route_.erase(route_.begin(), route_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

glm::vec3 RoadRouter::Toward(VehicleCar& car, const glm::vec3& goal) {
    if (builtFor_.get() != &car) {
        builtFor_ = &car;
        Build();
    }
    glm::vec3 from = car.transform()->position();
    if (Clear(from, goal, kWide)) {
        route_.clear();
        return goal;
    }
    // Measured from the goal last planned for, so small moves add up: two of 0.6 m the same way
    // make 1.2 m and a new plan. A failed plan leaves the route empty and is tried again on the
    // next call.
    if ((route_.empty() || glm::distance(goal, routeGoal_) > kSameGoal) && !Plan(from, goal)) return goal;
    if (Pull(from, kWide) || Pull(from, kClearance)) return route_.front();
    // Pushed off the route (round an obstacle, by traffic): a new one from here.
    if (Plan(from, goal)) return route_.front();
    return goal;
}

}  // namespace cd::app
