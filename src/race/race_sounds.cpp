/*
 * Plays a run's sounds from two sources: mission events trigger the gate, finish and failure
 * clips, while Update polls the race clock for the ticks. Clips are resolved ahead of play, when
 * the component is read from JSON or else in Awake. The event subscriptions last from OnEnable to
 * OnDisable.
 */
#include "race/race_sounds.h"

#include <cmath>

#include "audio/sound_effects.h"
#include "platform/core/component_registry.h"
#include "race/check_points_mode.h"
#include "race/mission_controller.h"

namespace Game {

CD_REGISTER_COMPONENT(RaceSounds);

void RaceSounds::LoadClips() {
    gateClip_ = SoundEffects::ClipOf(*this, "gate", gate);
    tickClip_ = SoundEffects::ClipOf(*this, "tick", tick);
    finishClip_ = SoundEffects::ClipOf(*this, "finish", finish);
    failureClip_ = SoundEffects::ClipOf(*this, "failure", failure);
    loaded_ = true;
}

void RaceSounds::Awake() {
    if (!loaded_) LoadClips();  // made in code rather than read
}

void RaceSounds::OnEnable() {
    MissionController::OnCheckPointPassed.Subscribe(this, &RaceSounds::OnGate);
    MissionController::OnTrackFinished.Subscribe(this, [this](bool) { SoundEffects::Play(finishClip_); });
    MissionController::OnTrackFailed.Subscribe(this, [this] { SoundEffects::Play(failureClip_); });
}

void RaceSounds::OnDisable() {
    MissionController::OnCheckPointPassed.Unsubscribe(this);
    MissionController::OnTrackFinished.Unsubscribe(this);
    MissionController::OnTrackFailed.Unsubscribe(this);
}

void RaceSounds::OnGate(int index) {
    MissionController* mission = MissionController::Instance.get();
    CheckPointsMode* route = mission ? mission->checkPoints.get() : nullptr;
    // Gate indexes count from 0: of 8 gates, index 7 returns here. Without a route the chime plays
    // for any index.
    if (route && index >= route->totalCheckpoints - 1) return;  // the finish has its own sound
    SoundEffects::Play(gateClip_);
}

void RaceSounds::Update() {
    MissionController* mission = MissionController::Instance.get();
    if (!mission || !mission->trackStarted || !mission->trackData) {
        // A value below 0 makes the next run's first frame only record its time, not compare it
        // with the old run's.
        lastLeft_ = -1.0f;
        return;
    }
    float left = mission->trackData->RequiredTime - mission->trackTime;
    // A tick as the clock passes 5, 4, 3, 2 and 1 seconds left; an extension puts time back, and
    // the same seconds tick again when they come round.
    if (lastLeft_ >= 0.0f && left < lastLeft_) {
        // Highest second first, then break: a slow frame falling from 5.2 to 3.9 crosses both 5
        // and 4 but ticks once.
        for (int second = kTickedSeconds; second >= 1; --second)
            if (lastLeft_ > static_cast<float>(second) && left <= static_cast<float>(second)) {
                SoundEffects::Play(tickClip_);
                break;
            }
    }
    lastLeft_ = left;
}

}  // namespace Game
