/*
 * Sync() rebuilds the voices from the sources and Mix() reads those voices and advances them, so
 * the two share voices_ and must not overlap. Decoding sits apart: Decode() fills decoded_, which
 * Mix() leaves alone, so Preload() can do the slow file reads before the mixer is locked and
 * Sync() then finds those clips ready. Mixed samples are summed at full level and pass through
 * Limit() at the end.
 */
#include "app/window/audio_mixer.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace cd::app {

std::shared_ptr<const AudioMixer::Samples> AudioMixer::ReadFile(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) {
        Log::Warningf("sound: {} does not open: {}", file.string(), sf_strerror(nullptr));
        return nullptr;
    }
    auto s = std::make_shared<Samples>();
    s->channels = std::max(info.channels, 1);
    s->rate = std::max(info.samplerate, 1);
    s->data.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(s->channels));
    // Fewer frames than the header promised may arrive, or none. The buffer is cut to what was
    // read, so no silent tail counts towards the clip's length.
    sf_count_t got = sf_readf_float(f, s->data.data(), info.frames);
    sf_close(f);
    s->data.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * static_cast<size_t>(s->channels));
    return s;
}

std::shared_ptr<const AudioMixer::Samples> AudioMixer::Decode(const std::string& clipName) {
    auto it = decoded_.find(clipName);
    if (it != decoded_.end()) return it->second;
    std::shared_ptr<const Samples> samples;
    for (const char* ext : {".ogg", ".wav", ".flac"})
        if (auto file = Resources::Find(clipName, ext)) {
            // The first extension with a file wins, even if that file then fails to open; the
            // others are not tried.
            samples = ReadFile(*file);
            break;
        }
    // A null result is stored too, so a missing or unreadable clip costs one search and one
    // warning, not one per frame.
    return decoded_.emplace(clipName, samples).first->second;
}

void AudioMixer::Preload() {
    for (const AudioSource* source : AudioSource::Playing())
        if (source->isPlaying() && source->clip()) Decode(source->clip()->name());
}

void AudioMixer::Sync() {
    std::map<const void*, Voice> next;
    bool held = AudioListener::pause();
    for (const AudioSource* source : AudioSource::Playing()) {
        if (!source->isPlaying() || !source->clip()) continue;
        auto samples = Decode(source->clip()->name());
        if (!samples) continue;
        Voice v;
        // The place carries over if the source still has the same samples; a changed clip starts
        // at the source's own time.
        if (auto old = voices_.find(source); old != voices_.end() && old->second.samples == samples) v = old->second;
        double at = source->time();
        double apart = std::abs(v.at - at);
        // A loop's two ends meet: a voice just past the wrap and a source just before it are close.
        if (source->loop() && samples->seconds() > 0.0) {
            // In a 10 s loop, a voice at 0.05 and a source at 9.98 are 9.93 apart, which becomes
            // 0.07 and is within kDrift.
            apart = std::fmod(apart, samples->seconds());
            apart = std::min(apart, samples->seconds() - apart);
        }
        v.pitch = source->pitch();
        // At a high pitch a frame's jitter covers more of the clip.
        if (v.samples != samples || apart > kDrift * std::max(1.0f, v.pitch)) v.at = at;
        v.samples = std::move(samples);
        v.volume = source->effectiveVolume();
        v.loop = source->loop();
        v.running = !held || source->ignoreListenerPause();
        next.emplace(source, std::move(v));
    }
    // Sources not visited above have no entry in the new map, so their voices end here.
    voices_ = std::move(next);
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        const Samples& s = *v.samples;
        size_t length = s.data.size() / static_cast<size_t>(s.channels);
        // A held or muted voice keeps its place. The length test also protects the fmod and the
        // length - 1 below.
        if (!v.running || v.volume <= 0.0f || length == 0) {
            ++it;
            continue;
        }
        // Clip frames per output frame: 44100 Hz at pitch 1 on a 48000 Hz device gives 0.91875.
        double step = static_cast<double>(s.rate) * v.pitch / rate_;
        double pos = v.at * s.rate;
        bool ended = false;
        for (int i = 0; i < frames; ++i) {
            if (pos >= static_cast<double>(length)) {
                if (!v.loop) {
                    ended = true;
                    break;
                }
                // The remainder is kept, so a loop of 100 frames goes from 100.4 to 0.4 without a
                // jump.
                pos = std::fmod(pos, static_cast<double>(length));
            }
            // Linear between the two nearest frames: the clip's rate need not be the device's.
            size_t a = static_cast<size_t>(pos);
            // The last frame blends with itself, which keeps the read inside the data.
            size_t b = std::min(a + 1, length - 1);
            float t = static_cast<float>(pos - static_cast<double>(a));
            for (int ch = 0; ch < 2; ++ch) {
                // Mono feeds both sides; channels after the second are not heard.
                int from = std::min(ch, s.channels - 1);
                float x = s.data[a * s.channels + from] * (1.0f - t) + s.data[b * s.channels + from] * t;
                out[i * 2 + ch] += x * v.volume;
            }
            pos += step;
        }
        v.at = pos / s.rate;
        it = ended ? voices_.erase(it) : std::next(it);
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = Limit(out[i]);
}

float AudioMixer::Limit(float x) {
    // Untouched up to the knee; above it the level bends smoothly towards full scale, so sounds
    // that meet at a peak (the music, the engine and a pick-up) are squeezed rather than clipped.
    float a = std::abs(x);
    // The negated test also catches NaN, which becomes silence. Above the knee, 1.0 comes out as
    // about 0.905.
    if (!(a > kKnee)) return x == x ? x : 0.0f;
    float bent = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
    return x < 0.0f ? -bent : bent;
}

}  // namespace cd::app
