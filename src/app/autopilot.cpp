/*
 * Turns the state of the scene into one player input per frame. Drive gathers the targets on its
 * first call with a car, drops the current one when it is done or out of time, lets Choose pick
 * the next, and steers along the router's way to an aim point that depends on the leg. Unstick
 * comes before normal steering in both Drive and DriveToward and takes over the input while it
 * backs out or detours. All timing is in game time.
 */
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
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/check_points_mode.h"
#include "race/mission_controller.h"

namespace cd::app {

// Callers must test for null on every frame, since the gate comes and goes with the state of the
// race.
Transform* RaceGate() {
    Game::MissionController* mission = Game::MissionController::Instance.get();
    if (!mission || !mission->trackData || !mission->trackStarted || !mission->checkPoints) return nullptr;
    return mission->checkPoints->CurrCheckPointTransform();
}
namespace {

constexpr float kRunUp = 130.0f;       // m of straight road before a camera: enough for 100 km/h
constexpr float kRunUpGrowth = 60.0f;  // longer after each pass that was too slow
constexpr int kPassAttempts = 3;
constexpr float kAtRunUp = 10.0f;        // m from the run-up start that count as there
constexpr float kPassBeyond = 25.0f;     // m past a camera where the pass ends
constexpr double kGiveUpSeconds = 45.0;  // on one target
constexpr double kStuckSeconds = 1.5;
constexpr double kReverseSeconds = 1.5;
constexpr double kDetourSeconds = 4.0;
constexpr float kDetourSide = 12.0f;  // m beside where it got stuck
constexpr float kDetourBack = 2.0f;
constexpr float kAtDetour = 4.0f;
constexpr float kStuckKmh = 3.0f;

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
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < targets_.size(); ++i) {
        const Target& t = targets_[i];
        if (Done(t)) continue;
        float d = glm::length(PositionOf(*t.object) - at);
        // A camera 20 m away ranks as 150 m, so a pick-up at 100 m goes first.
        if (t.camera) d += kRunUp;  // a camera costs its run-up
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
    // Positive when the point lies to the right of the car, which is also the sign of the
    // steering.
    float angle = std::atan2(glm::cross(forward, to).y, glm::dot(forward, to));
    // A point inside the circle the car turns on at full lock is never reached by turning: drive
    // on straight until it is outside.
    float radius = car->wheelBase / std::tan(glm::radians(car->maxSteerAngle));
    glm::vec3 right(forward.z, 0.0f, -forward.x);
    // Centre of the full-lock circle on the side of the point. With a wheel base of 2.5 m and 30
    // degrees of lock the radius is about 4.3 m, so a point 3 m straight to the side lies inside.
    glm::vec3 centre = t->position() + right * (angle >= 0.0f ? radius : -radius);
    glm::vec3 fromCentre = point - centre;
    fromCentre.y = 0.0f;
    // The tenth of margin keeps points on the rim from counting as reachable; a point within 0.2
    // rad of straight ahead needs hardly any turn and is steered at regardless.
    bool reachable = glm::length(fromCentre) > radius * 1.1f || std::abs(angle) < 0.2f;
    if (!reachable) return 0.0f;
    // Full lock from 25 degrees off; 10 degrees gives 0.4.
    return std::clamp(angle / glm::radians(25.0f), -1.0f, 1.0f);
}

bool Autopilot::Unstick() {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    double now = Time::time();
    // After running into something: back out, then drive round it by a point to one side, a
    // different side each time.
    if (now < reverseUntil_) {
        VehicleRegistry::SetPlayerInput({-1.0f, 0.0f, 0.0f});
        return true;
    }
    if (now < detourUntil_) {
        glm::vec3 gap = detour_ - car->transform()->position();
        gap.y = 0.0f;
        if (glm::length(gap) > kAtDetour) {
            VehicleRegistry::SetPlayerInput({1.0f, 0.0f, SteerToward(detour_)});
            return true;
        }
        // Ends the detour for good on arrival; otherwise it would resume as soon as the car was
        // more than kAtDetour away again.
        detourUntil_ = -1.0;
    }
    if (car->speed() < kStuckKmh) {
        if (slowSince_ < 0) slowSince_ = now;
        // Both deadlines are set at once. A car slow since 10.0 triggers this just after 11.5,
        // reverses until about 13 and detours until about 17 at the latest. This frame still
        // returns false, so the caller sets its input and the reversing starts with the next call.
        if (now - slowSince_ > kStuckSeconds) {
            side_ = -side_;
            glm::vec3 forward = Flat(car->transform()->forward());
            glm::vec3 right(forward.z, 0.0f, -forward.x);
            // side_ has just been flipped from its initial 1, so the first detour goes left: at
            // the origin facing +z the point is (-12, 0, -2).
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

void Autopilot::DriveToward(const glm::vec3& point) {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    if (!car) return;
    // Unstick has already set the input; setting it again would cancel the manoeuvre.
    if (Unstick()) return;
    VehicleRegistry::SetPlayerInput({1.0f, 0.0f, SteerToward(router_.Toward(*car, point))});
}

void Autopilot::Drive() {
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    if (!car) return;
    if (!started_) Collect();
    double now = Time::time();

    if (current_ && Done(*current_)) {
        // Whatever Done accepts counts as reached here, including an object that was switched off
        // or destroyed. Given-up targets don't get this far, as GiveUp clears current_.
        if (!current_->done) ++reached_;
        current_->done = true;
        current_ = nullptr;
    }
    if (current_ && now - legStarted_ > kGiveUpSeconds) GiveUp();
    if (!current_) Choose();
    if (!current_) {
        // Nothing is left to drive to, so throttle and steering are released.
        VehicleRegistry::SetPlayerInput({0.0f, 1.0f, 0.0f});
        return;
    }

    // Comes after the choice of target, so that collecting and the time limit go on during a
    // manoeuvre.
    if (Unstick()) return;

    glm::vec3 at = car->transform()->position();
    glm::vec3 target = PositionOf(*current_->object);
    glm::vec3 aim = target;
    if (leg_ == Leg::RunUp) {
        aim = runUp_;
        glm::vec3 gap = runUp_ - at;
        gap.y = 0.0f;
        // The next block tests leg_ afresh, so the pass begins in this same frame.
        if (glm::length(gap) < kAtRunUp) leg_ = Leg::Pass;
    }
    if (leg_ == Leg::Pass) {
        // Five metres beyond the end of the pass, so the car does not arrive at its aim before the
        // test below ends the pass.
        aim = target + passDir_ * (kPassBeyond + 5.0f);
        // The dot product is the distance travelled past the camera along the pass, negative while
        // approaching. A camera that was collected on the way has been dropped by the Done check
        // above.
        if (glm::dot(at - target, passDir_) > kPassBeyond) {
            // Through the camera and still closed: too slow. Run up again, further out.
            if (++attempts_ >= kPassAttempts) {
                GiveUp();
                return;
            }
            // The run-ups are 130, 190 and 250 m; the third failed pass gives up.
            runUpLength_ += kRunUpGrowth;
            // The car is now on the far side, so the next pass goes the opposite way and its
            // run-up starts on that side.
            passDir_ = -passDir_;
            runUp_ = target - passDir_ * runUpLength_;
            leg_ = Leg::RunUp;
            aim = runUp_;
        }
    }
    VehicleRegistry::SetPlayerInput({1.0f, 0.0f, SteerToward(router_.Toward(*car, aim))});
}

}  // namespace cd::app
