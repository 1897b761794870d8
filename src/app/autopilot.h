#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "app/road_router.h"
#include "platform/core/ref.h"
#include "platform/vehicle/vehicle_input.h"

namespace Game {
class CollectableObject;
}

namespace cd {
class Transform;
}

namespace cd::app {

// The gate the player's car is to pass next on a career track whose clock runs; null in free
// ride, before the start, while the time is up and after the finish. What the autopilot drives
// toward in a race.
Transform* RaceGate();
// The point of the gate after that one; null at the last gate and whenever RaceGate is.
Transform* RaceGateAfter();

// Drives the player's car through a city headless, as a player would with the pedals and the
// wheel: to every waiting pick-up, nearest first, and through every closed speed camera on a
// straight run-up long enough to pass it fast enough; along the roads where buildings stand in
// the way. It only ever sets the player's input.
class Autopilot {
public:
    // Sets the input of the player's car for the next frame; call before every Engine::Step.
    void Drive();
    // How far to the side of a goal the car may pass and still reach it, m: a pick-up's box, a
    // gate's width.
    static constexpr float kPickUpSlack = 1.5f;
    static constexpr float kGateSlack = 6.0f;

    // The same for a race: at the point (the current gate of a route), along the roads when it is
    // out of sight, backing out and round whatever the car runs into on the way; slow enough at
    // the point to turn toward `then` (the gate after it) when there is one.
    void DriveToward(const glm::vec3& point, const glm::vec3* then = nullptr, float slack = kPickUpSlack);
    // Through the race's current gate (RaceGate), ready for the one after; false when there is none.
    bool DriveRace();
    // Nothing is left to drive to (everything was collected or given up).
    bool Finished() const { return started_ && !current_ && NextTarget() < 0; }

    int reached() const { return reached_; }
    int givenUp() const { return givenUp_; }

private:
    struct Target {
        Ref<Game::CollectableObject> object;
        bool camera = false;
        bool done = false;
    };
    enum class Leg { ToPickUp, RunUp, Pass };

    void Collect();
    int NextTarget() const;
    bool Done(const Target& t) const;
    // The steering toward the point; straight on while it lies inside the car's turning circle.
    float SteerToward(const glm::vec3& point) const;
    // Full throttle, steering at the point, unless the car is too fast to make the turn onto it
    // (passing up to `slack` m to its side) or, once there, onto `then`: then it lifts off or
    // brakes, as a driver would.
    VehicleInput Toward(const glm::vec3& point, float slack, const glm::vec3* then = nullptr) const;
    // The speed in m/s the car may have now for that.
    float SafeSpeed(const glm::vec3& point, float slack, const glm::vec3* then) const;
    // Toward the goal along the road route: a node of the route is passed with room to spare.
    VehicleInput Along(const glm::vec3& goal, float slack, const glm::vec3* then = nullptr);
    void Choose();
    void GiveUp();
    // Backs out of and drives round an obstacle once the car has been stuck a moment; true while it
    // does, having set the input itself.
    bool Unstick();

    RoadRouter router_;
    std::vector<Target> targets_;
    Target* current_ = nullptr;
    bool started_ = false;
    Leg leg_ = Leg::ToPickUp;
    glm::vec3 runUp_{0.0f};    // where a camera's run-up starts
    glm::vec3 passDir_{0.0f};  // the direction of the pass through it
    float runUpLength_ = 0.0f;
    int attempts_ = 0;
    double legStarted_ = 0.0;     // game time the current target was taken up
    double slowSince_ = -1.0;     // game time the car has been nearly stopped since
    double reverseUntil_ = -1.0;  // backing out of a wall until then
    double detourUntil_ = -1.0;   // then driving round it until then, by this point
    glm::vec3 detour_{0.0f};
    glm::vec3 lastAim_{0.0f};  // where the car was last steered to
    float side_ = 1.0f;
    int reached_ = 0;
    int givenUp_ = 0;
};

}  // namespace cd::app
