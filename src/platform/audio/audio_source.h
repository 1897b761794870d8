#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace cd {

class JsonReader;

// Plays a clip, state only: where playback stands and whether it runs. Playback advances with
// real time times the pitch, late in each frame (after LateUpdate), so it goes on while the time
// scale is 0; it stands still while the listener is paused (AudioListener::SetPause) unless the
// source ignores the pause. Without looping it ends at the clip's end; with looping it wraps to the start.
// A source that is disabled, or whose object is deactivated, stops.
class AudioSource : public Component {
public:
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // Changing the clip stops what was playing.
    void SetClip(std::shared_ptr<const AudioClip> clip);

    // 0 to 1, clamped; a value that is not a number counts as 0.
    float volume() const { return volume_; }
    void SetVolume(float volume);
    // What is heard: the source's volume times the master volume.
    float effectiveVolume() const;
    // How fast the clip plays: 1 as recorded, 2 twice as fast and an octave higher. Clamped to
    // kMinPitch..kMaxPitch; a value that is not a number counts as 1.
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.0f;
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    // Starts the clip whenever the source is enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
    bool ignoreListenerPause() const { return ignoreListenerPause_; }
    void SetIgnoreListenerPause(bool on) { ignoreListenerPause_ = on; }

    // From the start of the clip. Logged and ignored on a disabled source; nothing without a clip.
    void Play();
    // Holds the place in the clip; UnPause goes on from there. Both do nothing unless they apply.
    void Pause();
    void UnPause();
    void Stop();
    // Started and neither paused, stopped nor at its end. The listener's global pause does not
    // change it: the source still counts as playing, it just does not advance.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    // Seconds into the clip; setting it is clamped to the clip's length.
    float time() const { return static_cast<float>(time_); }
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;

    // The sources of the run that may be playing now (check isPlaying; those held by the
    // listener's pause are among them), for whatever turns the state into sound.
    static std::vector<const AudioSource*> Playing();

    template <class V>
    void Reflect(V& v) {
        v("clip", clipName_);
        v("volume", volume_);
        v("pitch", pitch_);
        v("loop", loop_);
        v("playOnAwake", playOnAwake_);
        v("ignoreListenerPause", ignoreListenerPause_);
        if constexpr (std::is_same_v<V, JsonReader>) AfterRead();
    }

private:
    // The engine system that moves every playing source on by the frame's real time.
    static void AdvanceAll();
    void Advance(double seconds);
    void AfterRead();
    void Listen();

    std::shared_ptr<const AudioClip> clip_;
    std::string clipName_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool ignoreListenerPause_ = false;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
};

}  // namespace cd
