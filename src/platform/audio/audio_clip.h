#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cd {

// A piece of sound: a name and a length. A built-in clip is a sound file of the resources (Ogg
// Vorbis, WAV or FLAC, read with libsndfile), or a configuration asset that only states a length:
//   resources/Music/city_drive.ogg
//   resources/audio/beep.json: {"kind": "AudioClip", "length": 0.5}
// A clip is known by its resource name without the extension ("Music/city_drive"). Headless runs
// keep only the length; the samples are the window front-end's to play.
class AudioClip {
public:
    static constexpr const char* kKind = "AudioClip";

    AudioClip() = default;
    // Throws std::invalid_argument for a negative or non-finite length.
    AudioClip(std::string name, float lengthSeconds);

    // The built-in clip of that resource name, loaded once per run; null when there is none.
    // Throws ResourceError when the file is broken (a negative length, a sound file that does not
    // decode).
    static std::shared_ptr<const AudioClip> Load(std::string_view name);
    // Every built-in clip under the folder that reads, in name order; a broken one is logged and
    // left out.
    static std::vector<std::shared_ptr<const AudioClip>> LoadAll(std::string_view folder);

    const std::string& name() const { return name_; }
    float length() const { return length_; }

    template <class V>
    void Reflect(V& v) {
        v("length", length_);
    }
    void OnAfterDeserialize() const;

private:
    std::string name_;
    float length_ = 0.0f;
};

}  // namespace cd
