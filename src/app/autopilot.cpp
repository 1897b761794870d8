#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/collectable_object.h"
#include "game/placed_collectable.h"
#include "game/speed_cam.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/check_points_container.h"
#include "race/check_points_mode.h"
#include "race/mission_controller.h"

namespace cd::app {

Transform* RaceGate() {
    Game::MissionController* mission = Game::MissionController::Instance.get();
    if (!mission || !mission->trackData || !mission->trackStarted || !mission->checkPoints) return nullptr;
    return mission->checkPoints->CurrCheckPointTransform();
}

Transform* RaceGateAfter() {
    if (!RaceGate()) return nullptr;
    Game::CheckPointsMode* route = Game::MissionController::Instance->checkPoints.get();
    int next = route->currCheckpoint + 1;
    if (next >= route->totalCheckpoints || !route->_checkPointsContainer) return nullptr;
    return route->_checkPointsContainer->Point(next);
}
namespace {

constexpr float kRunUp = 130.0f;       // m of straight road before a camera: enough for 100 km/h
constexpr float kRunUpGrowth = 60.0f;  // longer after each pass that was too slow
constexpr int kPassAttempts = 3;
constexpr float kAtRunUp = 10.0f;        // m from the run-up start that count as there
constexpr float kPassBeyond = 25.0f;     // m past a camera where the pass ends
constexpr double kGiveUpSeconds = 90.0;  // on one target: a camera far off, its run-up and a turn at the handling of a real car
constexpr double kStuckSeconds = 1.5;
constexpr double kReverseSeconds = 1.5;
constexpr double kDetourSeconds = 4.0;
constexpr float kDetourSide = 12.0f;  // m beside where it got stuck
constexpr float kDetourBack = 2.0f;
constexpr float kAtDetour = 4.0f;
constexpr float kStuckKmh = 3.0f;
// How far before a corner the car may start its turn (the road's half width, about): the radius
// it can turn the corner on follows from it.
constexpr float kCornerCut = 15.0f;
// The share of the car's full braking it counts on, and of its grip in a turn.
constexpr float kBrakeShare = 0.8f;
constexpr float kGripShare = 0.95f;
// Never slower than this for a turn (m/s): the tightest ones are taken at walking pace anyway.
constexpr float kSlowest = 5.0f;
// How far beside a road node or a run-up start the car may pass, m.
constexpr float kNodeSlack = 4.0f;
// What turning round to a goal behind costs, in metres of driving.
constexpr float kTurnRoundCost = 60.0f;

glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    float len = glm::length(v);
    // A vector that is nearly vertical has no usable heading; zero is returned instead of dividing
    // by almost nothing.
    return len > 1e-4f ? v / len : glm::vec3(0.0f);
}

glm::vec3 PositionOf(const Game::CollectableObject& o) { return o.gameObject()->transform()->position(); }

}  // namespace

// The one place that fills targets_. It runs before current_ is first set, because current_ points
// into the vector and growth would leave it dangling.
void Autopilot::Collect() {
    // Scene order, so that the same city and profile give the same drive.
    for (auto* c : SceneManager::FindObjectsOfType<Game::PlacedCollectable>())
        if (!c->IsCollected()) targets_.push_back({c, false, false});
    for (auto* c : SceneManager::FindObjectsOfType<Game::SpeedCam>())
        if (!c->IsCollected()) targets_.push_back({c, true, false});
    started_ = true;
}

bool Autopilot::Done(const Target& t) const {
    // A destroyed object counts as done, so whoever gets false here may use the object.
    if (t.done || !t.object) return true;
    Game::CollectableObject* o = t.object.get();
    return o->IsCollected() || !o->gameObject()->activeInHierarchy();
}

int Autopilot::NextTarget() const {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    if (!car) return -1;
    glm::vec3 at = car->transform()->position();
    glm::vec3 forward = Flat(car->transform()->forward());
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < targets_.size(); ++i) {
        const Target& t = targets_[i];
        if (Done(t)) continue;
        glm::vec3 to = PositionOf(*t.object) - at;
        float d = glm::length(to);
        if (t.camera) d += kRunUp;  // a camera costs its run-up
        // And one off to the side or behind costs a turn.
        d += kTurnRoundCost * (1.0f - glm::dot(forward, Flat(to))) / 2.0f;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void Autopilot::Choose() {
    int next = NextTarget();
    current_ = next < 0 ? nullptr : &targets_[static_cast<size_t>(next)];
    // The time limit starts here and nowhere else, so it covers all passes at a camera together,
    // not each one.
    legStarted_ = Time::time();
    attempts_ = 0;
    runUpLength_ = kRunUp;
    if (!current_) return;
    leg_ = current_->camera ? Leg::RunUp : Leg::ToPickUp;
    if (current_->camera) {
        // Run up along the camera's road from the side the car is on.
        VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
        glm::vec3 cam = PositionOf(*current_->object);
        glm::vec3 dir = Flat(current_->object->gameObject()->transform()->forward());
        // One candidate start on each side of the camera; the nearer is taken and passDir_ points
        // from it through the camera. With the camera at z = 0 facing +z and the car at z = -200,
        // the run-up starts at z = -130 and the pass goes toward +z.
        glm::vec3 a = cam - dir * runUpLength_, b = cam + dir * runUpLength_;
        glm::vec3 at = car->transform()->position();
        bool fromA = glm::length(a - at) <= glm::length(b - at);
        runUp_ = fromA ? a : b;
        passDir_ = fromA ? dir : -dir;
    }
}

// Needs a current target whose object still exists. Marking it done keeps NextTarget from choosing
// it again.
void Autopilot::GiveUp() {
    glm::vec3 at = PositionOf(*current_->object);
    Log::Warningf("autopilot: gave up on {} at ({:.0f}, {:.0f})", current_->object->gameObject()->name(), at.x, at.z);
    current_->done = true;
    ++givenUp_;
    current_ = nullptr;
}

float Autopilot::SteerToward(const glm::vec3& point) const {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    Transform* t = car->transform();
    glm::vec3 forward = Flat(t->forward());
    glm::vec3 to = point - t->position();
    to.y = 0.0f;
    float angle = std::atan2(glm::cross(forward, to).y, glm::dot(forward, to));
    // A point inside the circle the car turns on at full lock is never reached by turning: drive
    // on straight until it is outside. (Faster, the circle is wider: the pedals slow the car.)
    float radius = car->TurningRadius(0.0f);
    glm::vec3 right(forward.z, 0.0f, -forward.x);
    glm::vec3 centre = t->position() + right * (angle >= 0.0f ? radius : -radius);
    glm::vec3 fromCentre = point - centre;
    fromCentre.y = 0.0f;
    bool reachable = glm::length(fromCentre) > radius * 1.1f || std::abs(angle) < 0.2f;
    if (!reachable) return 0.0f;
    return std::clamp(angle / glm::radians(25.0f), -1.0f, 1.0f);
}

float Autopilot::SafeSpeed(const glm::vec3& point, float slack, const glm::vec3* then) const {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    Transform* t = car->transform();
    glm::vec3 forward = Flat(t->forward());
    glm::vec3 to = point - t->position();
    to.y = 0.0f;
    float distance = glm::length(to);
    auto cornering = [&](float radius) { return car->CorneringSpeed(radius * kGripShare); };
    // Onto the point: the circle that leaves along the car's heading and passes within the slack
    // of it, a ahead and b to the side.
    float a = glm::dot(forward, to);
    float b = std::max(0.0f, std::abs(glm::cross(forward, to).y) - slack);
    float safe = a <= 0.0f && b > 0.0f ? 0.0f
                 : b > 1e-3f           ? cornering((a * a + b * b) / (2.0f * b))
                                       : car->maxSpeed / 3.6f;
    // At the point, onto the next: the corner's turn on the radius the road leaves room for,
    // braked down to in the distance left.
    glm::vec3 next(0.0f);
    const auto& route = router_.route();
    bool corner = false;
    if (route.size() >= 2 && glm::distance(route[0], point) < 0.5f) {
        next = route[1];
        corner = true;
    } else if (then) {
        next = *then;
        corner = true;
    }
    if (corner && distance > 1e-3f) {
        glm::vec3 leg = next - point;
        leg.y = 0.0f;
        if (glm::length(leg) > 1e-3f) {
            float turn = std::acos(std::clamp(glm::dot(to / distance, glm::normalize(leg)), -1.0f, 1.0f));
            float half = std::tan(std::min(turn, glm::radians(170.0f)) / 2.0f);
            float atCorner = half > 1e-3f ? cornering(kCornerCut / half) : car->maxSpeed / 3.6f;
            float mass = car->rigidbody() ? car->rigidbody()->mass() : 1.0f;
            float decel = kBrakeShare * car->brakeTorque / (car->wheelRadius * mass);
            float run = std::max(0.0f, distance - kCornerCut);
            safe = std::min(safe, std::sqrt(atCorner * atCorner + 2.0f * decel * run));
        }
    }
    return std::max(safe, kSlowest);
}

VehicleInput Autopilot::Toward(const glm::vec3& point, float slack, const glm::vec3* then) const {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    float steer = SteerToward(point);
    float safe = SafeSpeed(point, slack, then);
    float v = car->forwardSpeed();
    // A goal behind: brake straight on, along the road, then turn round tightly.
    glm::vec3 to = point - car->transform()->position();
    bool behind = glm::dot(Flat(car->transform()->forward()), Flat(to)) < -0.2f * glm::length(Flat(to));
    if (behind && v > kSlowest + 1.0f) return {0.0f, 1.0f, 0.0f};
    if (v > safe * 1.05f + 0.5f) return {0.0f, 1.0f, steer};
    // At full lock a faster car turns wider: hold the speed until the turn is done.
    if (v > safe || (std::abs(steer) >= 1.0f && v > kSlowest)) return {0.0f, 0.0f, steer};
    return {1.0f, 0.0f, steer};
}

VehicleInput Autopilot::Along(const glm::vec3& goal, float slack, const glm::vec3* then) {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    glm::vec3 aim = router_.Toward(*car, goal);
    lastAim_ = aim;
    bool node = glm::distance(aim, goal) > 0.5f;
    return Toward(aim, node ? kNodeSlack : slack, node ? nullptr : then);
}

bool Autopilot::Unstick() {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    double now = Time::time();
    // After running into something: back out, then drive round it by a point to one side, a
    // different side each time.
    if (now < reverseUntil_) {
        // Backing out with the wheels turned away from the goal swings the nose toward it.
        VehicleRegistry::SetPlayerInput({-1.0f, 0.0f, -SteerToward(lastAim_) >= 0.0f ? 1.0f : -1.0f});
        return true;
    }
    if (now < detourUntil_) {
        glm::vec3 gap = detour_ - car->transform()->position();
        gap.y = 0.0f;
        if (glm::length(gap) > kAtDetour) {
            VehicleRegistry::SetPlayerInput(Toward(detour_, kAtDetour));
            return true;
        }
        detourUntil_ = -1.0;
    }
    if (car->speed() < kStuckKmh) {
        if (slowSince_ < 0) slowSince_ = now;
        if (now - slowSince_ > kStuckSeconds) {
            side_ = -side_;
            glm::vec3 forward = Flat(car->transform()->forward());
            glm::vec3 right(forward.z, 0.0f, -forward.x);
            detour_ = car->transform()->position() + right * (side_ * kDetourSide) - forward * kDetourBack;
            reverseUntil_ = now + kReverseSeconds;
            detourUntil_ = reverseUntil_ + kDetourSeconds;
            slowSince_ = -1.0;
        }
    } else {
        slowSince_ = -1.0;
    }
    return false;
}

void Autopilot::DriveToward(const glm::vec3& point, const glm::vec3* then, float slack) {
    if (!VehicleRegistry::ActivePlayerVehicle()) return;
    if (Unstick()) return;
    VehicleRegistry::SetPlayerInput(Along(point, slack, then));
}

bool Autopilot::DriveRace() {
    Transform* gate = RaceGate();
    if (!gate) return false;
    Transform* after = RaceGateAfter();
    glm::vec3 then = after ? after->position() : glm::vec3(0.0f);
    DriveToward(gate->position(), after ? &then : nullptr, kGateSlack);
    return true;
}

void Autopilot::Drive() {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    if (!car) return;
    if (!started_) Collect();
    double now = Time::time();

    if (current_ && Done(*current_)) {
        if (!current_->done) ++reached_;
        current_->done = true;
        current_ = nullptr;
    }
    if (current_ && now - legStarted_ > kGiveUpSeconds) GiveUp();
    if (!current_) Choose();
    if (!current_) {
        VehicleRegistry::SetPlayerInput({0.0f, 1.0f, 0.0f});
        return;
    }

    if (Unstick()) return;

    glm::vec3 at = car->transform()->position();
    glm::vec3 target = PositionOf(*current_->object);
    glm::vec3 aim = target;
    if (leg_ == Leg::RunUp) {
        aim = runUp_;
        glm::vec3 gap = runUp_ - at;
        gap.y = 0.0f;
        if (glm::length(gap) < kAtRunUp) leg_ = Leg::Pass;
    }
    if (leg_ == Leg::Pass) {
        aim = target + passDir_ * (kPassBeyond + 5.0f);
        if (glm::dot(at - target, passDir_) > kPassBeyond) {
            // Through the camera and still closed: too slow. Run up again, further out.
            if (++attempts_ >= kPassAttempts) {
                GiveUp();
                return;
            }
            runUpLength_ += kRunUpGrowth;
            passDir_ = -passDir_;
            runUp_ = target - passDir_ * runUpLength_;
            leg_ = Leg::RunUp;
            aim = runUp_;
        }
    }
    VehicleRegistry::SetPlayerInput(Along(aim, leg_ == Leg::ToPickUp ? kPickUpSlack : kNodeSlack));
}

}  // namespace cd::app
