#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cd {
class PreferencesStore;
}
namespace Configs {
class TrackData;
}

namespace cd::app {

// A document that cannot be taken; the message names the first bad field ("profile.money: ...").
class ProgressError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A player's progress as one portable JSON document, the profile, the career results and the
// tracks' ghosts (only when there are any, each its ghost file in base64):
//
//   {"format":"citydrive-progress","version":1,
//    "profile":{...the stored layout...},
//    "tracks":[{"id":0,"complete":1,"bestTime":62.5},...],
//    "ghosts":[{"id":0,"ghost":"Q0RHSAEAAAA..."},...]}
//
// Read back, every field is checked against its shape, its range and the configuration's ids
// before anything is taken, so an import either takes the whole document or nothing.
// Needs a running engine with the configuration.
class ProgressDocument {
public:
    static constexpr const char* kFormat = "citydrive-progress";
    static constexpr int kVersion = 1;
    // The largest document import reads (export leaves out ghosts that would pass it).
    static constexpr size_t kMaxBytes = 64u << 20;

    struct TrackResult {
        int id = 0;
        std::optional<int> complete;
        std::optional<float> bestTime;
    };
    // A track's ghost file, byte for byte.
    struct Ghost {
        int id = 0;
        std::string file;
    };

    // What a store holds: its profile as the game reads it (a new one when none is stored) and the
    // results of the configuration's tracks. Throws std::runtime_error when the stored profile
    // does not read at all.
    static ProgressDocument FromStore(const PreferencesStore& store);
    // Throws ProgressError naming the first field that is not as the game writes it.
    static ProgressDocument Parse(std::string_view text);

    // The document, indented for people to read.
    std::string Text() const;
    // Puts the document's progress in place of the store's: the profile and every career result,
    // also of tracks the configuration no longer has; other settings stay. Flushing is the caller's.
    void ReplaceIn(PreferencesStore& store) const;

    // Takes the ghosts in the folder of the configuration's tracks. A ghost file that does not
    // read is left out, with a line for `leftOut` saying why.
    void TakeGhosts(const std::filesystem::path& folder, std::vector<std::string>& leftOut);
    // Writes the document's ghosts into the folder, each file atomically; throws
    // std::runtime_error naming the file that could not be written.
    void WriteGhosts(const std::filesystem::path& folder) const;

    std::string profile;  // in the stored layout
    std::vector<TrackResult> tracks;
    std::vector<Ghost> ghosts;
    // Results in the store for tracks the configuration no longer has; not exported.
    int tracksLeftOut = 0;
};

// "track_<id>_best_time" and "track_<id>_complete": the career results among the store's keys.
std::vector<std::string> TrackResultKeys(const PreferencesStore& store);
// Those entries as the file holds them ({"track_0_complete":{"int":1},...}), by key.
nlohmann::json TrackResultEntries(const PreferencesStore& store);

}  // namespace cd::app
