#include "platform/audio/audio_clip.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/core/app_static.h"
#include "platform/core/json_reader.h"
#include "platform/core/resources.h"

namespace cd {
namespace {

AppStatic<std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>> g_clips;

bool ValidLength(float seconds) { return std::isfinite(seconds) && seconds >= 0.0f; }

}  // namespace

AudioClip::AudioClip(std::string name, float lengthSeconds) : name_(std::move(name)), length_(lengthSeconds) {
    if (!ValidLength(lengthSeconds))
        throw std::invalid_argument("audio clip '" + name_ + "': the length must be 0 or more");
}

void AudioClip::OnAfterDeserialize() const {
    if (!ValidLength(length_)) throw JsonError("length: an audio clip's length is 0 seconds or more");
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view name) {
    auto& cache = g_clips.get();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto asset = Resources::Load<AudioClip>(name);
    if (!asset) return nullptr;
    auto clip = std::make_shared<const AudioClip>(std::string(name), asset->length());
    return cache.emplace(std::string(name), clip).first->second;
}

std::vector<std::shared_ptr<const AudioClip>> AudioClip::LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<const AudioClip>> out;
    for (auto& n : Resources::NamesOfKind(kKind, folder))
        if (auto clip = Load(n)) out.push_back(std::move(clip));
    return out;
}

}  // namespace cd
