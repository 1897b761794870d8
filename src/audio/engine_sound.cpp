/*
 * Turns the player car's speed and throttle into a target pitch and volume each frame, eases the
 * heard note towards it and drives the looping source with the result. Update and OnDisable share
 * started_: losing the car or being disabled stops the source and clears the flag, so the next
 * note is set outright instead of sliding from a stale one.
 */
#include "audio/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/time.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"

namespace Game {

CD_REGISTER_COMPONENT(EngineSound);

EngineSound::Note EngineSound::NoteFor(float speedShare, float drive) const {
    // NaN differs from itself and becomes 0 here; clamp alone would pass it on.
    float s = std::clamp(speedShare == speedShare ? speedShare : 0.0f, 0.0f, 1.0f);
    float pedal = std::min(std::abs(drive == drive ? drive : 0.0f), 1.0f);
    float bottom = 0.0f, low = 0.0f, revs = 1.0f;
    // A share of 0.22 falls in second gear, 0.14 to 0.30: revs = 0.35 + 0.65 * 0.08 / 0.16 =
    // 0.675.
    for (float top : kGearTops) {
        if (s <= top) {
            revs = low + (1.0f - low) * (s - bottom) / (top - bottom);
            break;
        }
        bottom = top;
        low = kRevsAfterShift;
    }
    revs = std::max(revs, 0.3f * pedal);
    return {idlePitch + (topPitch - idlePitch) * revs,
            idleVolume + (fullVolume - idleVolume) * (0.6f * pedal + 0.4f * revs)};
}

void EngineSound::Update() {
    cd::AudioSource* out = source.get();
    if (!out) return;
    cd::VehicleCar* car = cd::VehicleRegistry::ActivePlayerVehicle();
    if (!car) {
        if (out->isPlaying() || out->isPaused()) out->Stop();
        started_ = false;
        return;
    }
    float share = car->maxSpeed > 0.0f ? car->speed() / car->maxSpeed : 0.0f;
    Note target = NoteFor(share, car->appliedDrive());
    if (!started_) {
        heard_ = target;  // a car that appears starts on its own note
        started_ = true;
    } else {
        // Real time: the note settles the same at any frame rate and in a frozen game.
        float k = 1.0f - std::exp(-cd::Time::unscaledDeltaTime() / kLagSeconds);
        heard_.pitch += (target.pitch - heard_.pitch) * k;
        heard_.volume += (target.volume - heard_.volume) * k;
    }
    out->SetPitch(heard_.pitch);
    out->SetVolume(heard_.volume);
    if (!out->loop()) out->SetLoop(true);
    // A paused source is left paused.
    if (!out->isPlaying() && !out->isPaused() && out->isActiveAndEnabled()) out->Play();
}

void EngineSound::OnDisable() {
    if (cd::AudioSource* out = source.get()) out->Stop();
    started_ = false;
}

}  // namespace Game
