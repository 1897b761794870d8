/*
 * Keeps the playback clocks of audio sources; no samples are handled here. Play and UnPause put a
 * source on a run-wide list through Listen, which installs AdvanceAll as an engine system on first
 * use. AdvanceAll moves the listed sources forward and then drops those that no longer play. Stop
 * only resets the source's own state, so a stopped source stays listed until the next AdvanceAll.
 */
#include "platform/audio/audio_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/core/app_static.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"

namespace cd {

CD_REGISTER_COMPONENT(AudioSource);

namespace {

// The sources that are playing, advanced by one engine system in the late slot. The system is
// added to the run's engine when the first source starts.
struct Playback {
    std::vector<Ref<AudioSource>> sources;
    uint64_t systemId = 0;
};
AppStatic<Playback> g_playback;

// Not-a-number fails the comparison and becomes 0, as a negative volume does.
float ClampVolume(float v) { return v >= 0.0f ? std::min(v, 1.0f) : 0.0f; }
// p == p is false only for not-a-number, which gives the normal pitch of 1.
float ClampPitch(float p) { return p == p ? std::clamp(p, AudioSource::kMinPitch, AudioSource::kMaxPitch) : 1.0f; }

}  // namespace

// Out of line, so that any use of the type links this file and with it the registration.
AudioSource::~AudioSource() = default;

void AudioSource::AdvanceAll() {
    // Unscaled time, so slowing or stopping the game clock does not slow the sound.
    double dt = Engine::Current().time().unscaledDelta;
    bool paused = AudioListener::pause();
    auto& list = g_playback->sources;
    // Advancing a source never starts another, but walk a snapshot all the same.
    auto snapshot = list;
    for (auto& ref : snapshot) {
        AudioSource* s = ref.get();
        if (s && s->isPlaying() && !(paused && !s->ignoreListenerPause_)) s->Advance(dt);
    }
    // Also removes references whose source has been destroyed.
    std::erase_if(list, [](const Ref<AudioSource>& r) { return !r || !r->isPlaying(); });
}

std::vector<const AudioSource*> AudioSource::Playing() {
    std::vector<const AudioSource*> out;
    for (auto& ref : g_playback->sources)
        if (const AudioSource* s = ref.get(); s && s->playing_) out.push_back(s);
    return out;
}

void AudioSource::Listen() {
    auto& p = g_playback.get();
    if (!p.systemId) p.systemId = Engine::Current().AddSystem(SystemSlot::Late, &AudioSource::AdvanceAll);
    // A source listed twice would advance twice per frame.
    for (auto& r : p.sources)
        if (r == this) return;
    p.sources.emplace_back(this);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    // The old position means nothing in another clip. The new clip does not start by itself.
    Stop();
    clip_ = std::move(clip);
    clipName_ = clip_ ? clip_->name() : std::string();
}

void AudioSource::SetVolume(float volume) { volume_ = ClampVolume(volume); }

void AudioSource::SetPitch(float pitch) { pitch_ = ClampPitch(pitch); }

float AudioSource::effectiveVolume() const { return volume_ * AudioListener::volume(); }

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warningf("AudioSource on '{}': cannot play a disabled audio source", gameObject()->name());
        return;
    }
    if (!clip_) return;
    // On a source that is already playing this starts again from the beginning.
    playing_ = true;
    paused_ = false;
    time_ = 0.0;
    Listen();
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    // A paused source may have been dropped from the list; Listen leaves one that is still there
    // alone.
    Listen();
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
}

void AudioSource::SetTime(float seconds) {
    // Without a clip the length is 0, which forces the position to 0.
    float length = clip_ ? clip_->length() : 0.0f;
    time_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0f, 0.0f, length);
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Advance(double seconds) {
    if (!isPlaying()) return;
    time_ += seconds * pitch_;
    // At the end a looping source carries the overshoot over: a 2 s clip at 1.9 s that advances
    // 0.3 s goes on at 0.2 s. Zero length is handled apart because fmod by 0 is not a number.
    double length = clip_->length();
    if (time_ < length) return;
    if (!loop_)
        Stop();
    else
        time_ = length > 0.0 ? std::fmod(time_, length) : 0.0;
}

// Reading fills the fields without the setters, so the limits are applied again here. An empty
// clip name means no clip, but a name that finds none is an error.
void AudioSource::AfterRead() {
    volume_ = ClampVolume(volume_);
    pitch_ = ClampPitch(pitch_);
    if (clipName_.empty()) {
        clip_.reset();
        return;
    }
    clip_ = AudioClip::Load(clipName_);
    if (!clip_)
        throw JsonError(fmt::format("AudioSource on '{}': no audio clip '{}'", gameObject()->name(), clipName_));
}

}  // namespace cd
