#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cd {

// A piece of sound, state only: a name and a length. Built-in clips are configuration assets, one
// file per clip, so a folder of the resources is a list of clips:
//   resources/Music/city_drive.json: {"kind": "AudioClip", "length": 184.5}
// A clip is known by its resource name ("Music/city_drive"); the audio data itself comes with the
// window front-end.
class AudioClip {
public:
    static constexpr const char* kKind = "AudioClip";

    AudioClip() = default;
    // Throws std::invalid_argument for a negative or non-finite length.
    AudioClip(std::string name, float lengthSeconds);

    // The built-in clip of that resource name, loaded once per run; null when there is none.
    // Throws ResourceError when the file is broken (a negative length, say).
    static std::shared_ptr<const AudioClip> Load(std::string_view name);
    // Every built-in clip under the folder, in name order.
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
