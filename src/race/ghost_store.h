#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "race/ghost_run.h"

namespace Configs {
class TrackData;
}

namespace Game {

// The ghosts of the career tracks: the best run of each, one file per track in a folder of the
// data folder ("track_<id>.ghost"). Every run starts with the ghosts in memory only; the main job
// gives the folder. A saved ghost is in memory at once and reaches its file on a writer thread,
// atomically, so the frame never waits for the disk and the file is always whole.
class GhostStore {
public:
    // Empty: in memory only.
    static void UseFolder(const std::filesystem::path& folder);
    static std::filesystem::path FileOf(const std::filesystem::path& folder, int trackId);
    // A ghost file's bytes; GhostFileError says why they cannot be had.
    static std::string ReadFile(const std::filesystem::path& file);

    // Throws GhostFileError when the run cannot be the track's ghost: it is another track's, or a
    // gate time lies outside the track's race clock (0 to its time limit).
    static void CheckAgainst(const GhostRun& run, const Configs::TrackData& track);
    // The track's ghost for a route of `gates` gates, or null when there is none. A file that
    // does not read, is of another version, does not fit the track (CheckAgainst) or was recorded
    // on a route with another number of gates is ignored with one log line (once per run) and
    // stays until a finish replaces it.
    static std::shared_ptr<const GhostRun> Load(const Configs::TrackData& track, int gates);
    // Makes the run its track's ghost.
    static void Save(GhostRun run);
    // Waits until every saved ghost is in its file; false (logged) when a write failed.
    static bool WaitForWrites();
};

}  // namespace Game
