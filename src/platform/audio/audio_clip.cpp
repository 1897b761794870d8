/*
 * Turns a resource name into a shared, constant clip. Load tries the cache, then a configuration
 * asset, then a sound file; LoadAll collects a folder's names from both kinds of source and passes
 * them through Load. Clips that were found stay in g_clips, so equal names share one object, while
 * a miss is not remembered and is looked up again.
 */
#include "platform/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/core/app_static.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace cd {
namespace {

// std::less<> lets find take a string_view without building a string.
AppStatic<std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>> g_clips;

bool ValidLength(float seconds) { return std::isfinite(seconds) && seconds >= 0.0f; }

constexpr std::array<std::string_view, 3> kSoundExtensions = {".ogg", ".wav", ".flac"};

// The length of a sound file, from its header.
float SoundFileLength(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw ResourceError(path.filename().string() + ": not a sound file: " + sf_strerror(nullptr));
    // Closed before the checks, so the throw below leaves no open handle.
    sf_close(file);
    if (info.samplerate <= 0 || info.frames < 0) throw ResourceError(path.filename().string() + ": no samples");
    // 441000 frames at 44100 Hz give 10 seconds. Dividing as double avoids rounding large frame
    // counts first.
    return static_cast<float>(static_cast<double>(info.frames) / info.samplerate);
}

}  // namespace

AudioClip::AudioClip(std::string name, float lengthSeconds) : name_(std::move(name)), length_(lengthSeconds) {
    if (!ValidLength(lengthSeconds))
        throw std::invalid_argument("audio clip '" + name_ + "': the length must be 0 or more");
}

// Reading an asset writes length_ directly, past the constructor's check.
void AudioClip::OnAfterDeserialize() const {
    if (!ValidLength(length_)) throw JsonError("length: an audio clip's length is 0 seconds or more");
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view name) {
    auto& cache = g_clips.get();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    float length = 0.0f;
    // An asset wins over a sound file of the same name. Only its length is used, since Reflect
    // reads no name.
    if (auto asset = Resources::Load<AudioClip>(name)) {
        length = asset->length();
    } else {
        std::optional<std::filesystem::path> file;
        // The first extension that matches wins, so an .ogg hides a .wav of the same name.
        for (auto ext : kSoundExtensions)
            if ((file = Resources::Find(name, ext))) break;
        if (!file) return nullptr;
        length = SoundFileLength(*file);
    }
    auto clip = std::make_shared<const AudioClip>(std::string(name), length);
    return cache.emplace(std::string(name), clip).first->second;
}

std::vector<std::shared_ptr<const AudioClip>> AudioClip::LoadAll(std::string_view folder) {
    std::vector<std::string> names = Resources::NamesOfKind(kKind, folder);
    for (auto ext : kSoundExtensions)
        for (auto& n : Resources::List(folder, ext)) names.push_back(n);
    // A name can come from an asset and from several formats. unique removes only neighbouring
    // duplicates, hence the sort first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<std::shared_ptr<const AudioClip>> out;
    for (auto& n : names) {
        // A broken clip is left out, said once: the rest of the folder still plays.
        try {
            if (auto clip = Load(n)) out.push_back(std::move(clip));
        } catch (const std::exception& e) {
            Log::Errorf("AudioClip: '{}' is left out: {}", n, e.what());
        }
    }
    return out;
}

}  // namespace cd
