#pragma once

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Game {

// The note of the player's car: a looping engine clip whose pitch climbs with the speed through
// five gears and drops at each change up, and whose level rises with the throttle. It follows
// whichever car the player drives now and is quiet while there is none.
//
// With s the car's speed as a share of its top speed, the gear is the first whose top share
// (kGearTops) is at or above s; within it the revs run from kRevsAfterShift (0 in first) up to 1,
// and a pressed pedal holds them at least at 0.3 of its press:
//   revs   = max(low + (1 - low) * (s - gearBottom) / (gearTop - gearBottom), 0.3 * |drive|)
//   pitch  = idlePitch + (topPitch - idlePitch) * revs
//   volume = idleVolume + (fullVolume - idleVolume) * (0.6 * |drive| + 0.4 * revs)
// where drive is the car's throttle after its clutch. Both follow the target smoothly (a tenth
// of a second's lag), so a gear change is a quick slide rather than a step.
class EngineSound : public cd::Component {
public:
    static constexpr float kGearTops[] = {0.14f, 0.30f, 0.50f, 0.74f, 1.0f};
    static constexpr float kRevsAfterShift = 0.35f;
    static constexpr float kLagSeconds = 0.1f;

    // Scene-configured: the source that loops the engine clip, and the note's range.
    cd::Ref<cd::AudioSource> source;
    float idlePitch = 0.7f;
    float topPitch = 2.0f;
    float idleVolume = 0.2f;
    float fullVolume = 0.5f;

    struct Note {
        float pitch = 1.0f;
        float volume = 0.0f;
    };
    // What the engine sounds like at this share of the top speed (0 to 1) and this drive (-1 to 1).
    Note NoteFor(float speedShare, float drive) const;

    void Update() override;
    void OnDisable() override;

    template <class V>
    void Reflect(V& v) {
        v("source", source);
        v("idlePitch", idlePitch);
        v("topPitch", topPitch);
        v("idleVolume", idleVolume);
        v("fullVolume", fullVolume);
    }

private:
    Note heard_;
    bool started_ = false;
};

}  // namespace Game
