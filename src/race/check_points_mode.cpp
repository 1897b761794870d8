/*
 * Steps a route through its points with one gate at a time. Awake collects the points and shows
 * the first gate; from then on each passed gate calls ShowNextCheckPoint, which advances
 * currCheckpoint and places a gate at the new point, or ends a track run. Update only aims the
 * current point and the marker, and never moves the route on.
 */
#include "race/check_points_mode.h"

#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "race/check_points_container.h"
#include "race/mission_controller.h"
#include "race/waypoint_widget.h"

namespace Game {

CheckPointsMode::~CheckPointsMode() = default;

void CheckPointsMode::Awake() {
    _checkPointsContainer = GetComponent<CheckPointsContainer>();
    if (!_checkPointsContainer) {
        cd::Log::Errorf("CheckPointsMode on '{}' has no CheckPointsContainer", gameObject()->Path());
        cd::Destroy(this);
        return;
    }
    _checkPointsContainer->GetCheckPoints();
    currCheckpoint = 0;
    totalCheckpoints = _checkPointsContainer->Count();
    // A race needs its start and at least one gate: with the start alone it would finish here,
    // inside its own set-up, before the clock ever ran.
    if (IsTrack && totalCheckpoints < 2) {
        cd::Log::Errorf(
            "CheckPointsMode: the route of track {} on '{}' has {} point(s), and a race needs a start and "
            "a gate; it cannot run",
            TrackId, gameObject()->Path(), totalCheckpoints);
        cd::Destroy(this);
        return;
    }
    // Goes from index 0 to 1, so the first gate stands at the second point. On a track this set-up
    // call reaches EnteredCheckPoint too.
    ShowNextCheckPoint();
}

void CheckPointsMode::ShowNextCheckPoint() {
    if (totalCheckpoints == 0) {
        cd::Destroy(this);
        return;
    }
    ++currCheckpoint;
    if (IsTrack && MissionController::Instance) MissionController::Instance->EnteredCheckPoint();
    // With 4 points the gates stand at 1, 2 and 3, and passing the last makes 4: a track steps
    // back to 3 and finishes, while free ride wraps to 0 and puts a gate at the first point.
    if (currCheckpoint == totalCheckpoints) {
        if (IsTrack) {
            // Keeps the index on a real point, since Update goes on using it after the finish.
            currCheckpoint = totalCheckpoints - 1;
            if (MissionController::Instance) MissionController::Instance->FinishTrack();
            return;
        }
        currCheckpoint = 0;
    }
    cd::Transform* point = CurrCheckPointTransform();
    if (!point) return;
    cd::Templates::Instantiate(CheckPointTemplate.name, point->position() + glm::vec3(0, kGateHeight, 0),
                               point->rotation(), point->gameObject());
}

cd::Transform* CheckPointsMode::CurrCheckPointTransform() const {
    return _checkPointsContainer ? _checkPointsContainer->Point(currCheckpoint) : nullptr;
}

cd::Transform* CheckPointsMode::FirstCheckPointTransform() const {
    return _checkPointsContainer ? _checkPointsContainer->Point(0) : nullptr;
}

bool CheckPointsMode::IsCounting() const {
    return !IsTrack || (MissionController::Instance && MissionController::Instance->trackStarted);
}

void CheckPointsMode::Update() {
    cd::Transform* point = CurrCheckPointTransform();
    if (!point) return;
    // The last point has no next one to face, so it keeps its rotation, in free ride too.
    if (currCheckpoint < totalCheckpoints - 1) {
        if (cd::Transform* next = _checkPointsContainer->Point(currCheckpoint + 1)) {
            glm::vec3 at = point->position();
            glm::vec3 to = next->position();
            glm::vec3 dir(to.x - at.x, 0.0f, to.z - at.z);
            // Points straight above each other give no heading, and normalizing a zero vector
            // would yield NaN.
            if (glm::length(dir) > 1e-6f) {
                // The check below takes the dot product's absolute value because q and -q are the
                // same rotation.
                glm::quat facing = glm::quatLookAtLH(glm::normalize(dir), glm::vec3(0, 1, 0));
                // Written only when it turns: a point (and its gate) that stays put is not news to
                // the physics every frame.
                if (std::abs(glm::dot(point->rotation(), facing)) < 1.0f - 1e-6f) point->SetRotation(facing);
            }
        }
    }
    if (UI::WaypointWidget::Instance) UI::WaypointWidget::Instance->SetTarget(point);
}

CD_REGISTER_COMPONENT(CheckPointsMode);

}  // namespace Game
