#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cd::app {

// Turns the audio layer's state into samples. Each frame Sync() reads every playing source (its
// clip, where it stands, its volume with the master volume, its pitch, the listener's pause) into
// voices; Mix() renders them, from its own thread, as interleaved stereo floats. A voice keeps its own
// place between frames, so the sound runs smoothly, and goes back to the source's place when the
// two drift apart (a seek, a slow frame). Clips are decoded once from the sound file of their
// resource name (Ogg Vorbis, WAV, FLAC); a clip with no sound file stays silent.
class AudioMixer {
public:
    explicit AudioMixer(int sampleRate) : rate_(sampleRate) {}

    struct Samples {
        std::vector<float> data;  // interleaved
        int channels = 1;
        int rate = 44100;
        double seconds() const { return data.empty() ? 0.0 : static_cast<double>(data.size() / channels) / rate; }
    };
    struct Voice {
        std::shared_ptr<const Samples> samples;
        double at = 0.0;  // seconds into the clip
        float volume = 1.0f;
        float pitch = 1.0f;  // clip seconds per second heard
        bool loop = false;
        bool running = true;  // false while held by the listener's pause
    };

    // Decodes the clips of the playing sources that are not yet; on the main thread, before the
    // mixer is locked, so that a clip's first play does not hold the sound up while its file is read.
    void Preload();
    // Reads the engine's sources into the voices; on the main thread, with the mixer locked.
    void Sync();
    // Fills `frames` stereo frames; voices move on by that much.
    void Mix(float* out, int frames);

    // The samples of the clip's sound file, decoded once; null when it has none or it does not
    // decode (logged once).
    std::shared_ptr<const Samples> Decode(const std::string& clipName);
    // Replaces the voices outright (tests, and what Sync does).
    void SetVoice(const void* key, Voice voice) { voices_[key] = std::move(voice); }
    void Clear() { voices_.clear(); }
    size_t voiceCount() const { return voices_.size(); }

    static std::shared_ptr<const Samples> ReadFile(const std::filesystem::path& file);
    // What the output makes of a mixed sample: itself up to kKnee, then bent below full scale.
    static float Limit(float x);
    static constexpr float kKnee = 0.6f;

private:
    // A voice this far from its source's place is put back there.
    static constexpr double kDrift = 0.15;

    int rate_;
    std::map<const void*, Voice> voices_;
    std::map<std::string, std::shared_ptr<const Samples>> decoded_;
};

}  // namespace cd::app
