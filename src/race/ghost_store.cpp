#include "race/ghost_store.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "configs/track_data.h"
#include "platform/core/app_static.h"
#include "platform/core/log.h"
#include "platform/io/atomic_file.h"
#include "platform/io/background_writer.h"
#include "race/ghost_file.h"

namespace Game {
namespace {

struct State {
    std::filesystem::path folder;
    // By track: the ghost, or null when it has none (or its file was ignored) this run.
    std::map<int, std::shared_ptr<const GhostRun>> known;
    cd::BackgroundWriter writer{cd::FileOps::System()};

    void ReportFailures() {
        for (const auto& f : writer.TakeFailures())
            cd::Log::Errorf("Could not save the ghost to {}: {}", f.file.string(), f.error);
    }
    ~State() {
        // The wait comes first, so that failures of the last writes are in the list when it is
        // reported.
        writer.Wait();
        ReportFailures();
    }
};

cd::AppStatic<std::shared_ptr<State>>& Current() {
    static cd::AppStatic<std::shared_ptr<State>> current{nullptr};
    return current;
}

State& S() {
    auto& current = Current();
    if (!current.get()) current = std::make_shared<State>();
    return *current.get();
}

// A folder where the ghost file goes fails every write (a file cannot be renamed over it): it is
// renamed aside, kept for a look, and the ghost takes its place.
void SetAsideFolderInTheWay(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::directory) return;
    const std::filesystem::path aside = cd::AtomicFile::BrokenName(file);
    if (cd::FileOps::System().Rename(file, aside) == 0)
        cd::Log::Errorf("Ghost file {} was a folder; kept as {}, the new ghost takes its place", file.string(),
                        aside.filename().string());
    else
        cd::Log::Errorf("Ghost file {} is a folder that cannot be set aside: {}", file.string(), std::strerror(errno));
}

}  // namespace

void GhostStore::UseFolder(const std::filesystem::path& folder) {
    State& s = S();
    s.folder = folder;
    s.known.clear();
    if (folder.empty()) return;
    // What killed writes left behind, as the preferences store cleans its own: the temporary
    // files of every ghost file name in the folder.
    std::set<std::filesystem::path> files;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t mark = name.find(".ghost.tmp");
        if (name.rfind("track_", 0) == 0 && mark != std::string::npos)
            files.insert(folder / name.substr(0, mark + std::string_view(".ghost").size()));
    }
    for (const auto& file : files) cd::AtomicFile::RemoveLeftovers(file, cd::FileOps::System());
}

std::filesystem::path GhostStore::FileOf(const std::filesystem::path& folder, int trackId) {
    return folder / fmt::format("track_{}.ghost", trackId);
}

std::string GhostStore::ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    auto size = std::filesystem::file_size(file, ec);
    if (ec) throw GhostFileError(ec.message());
    if (size > GhostFile::kMaxBytes) throw GhostFileError(fmt::format("{} bytes, too large for a ghost", size));
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) throw GhostFileError("cannot be read");
    return bytes;
}

void GhostStore::CheckAgainst(const GhostRun& run, const Configs::TrackData& track) {
    if (run.trackId != track.id) throw GhostFileError(fmt::format("the ghost of track {}", run.trackId));
    // The race clock runs from 0 to the time limit, where it stops for the extension offer; an
    // extension sets it back by 15 s, never below 0.
    for (size_t i = 0; i < run.gateTimes.size(); ++i) {
        const float t = run.gateTimes[i];
        if (!(t >= 0.0f && t <= track.RequiredTime))
            throw GhostFileError(
                fmt::format("gate {} at {} s of a race clock that runs from 0 to {} s", i + 1, t, track.RequiredTime));
    }
}

std::shared_ptr<const GhostRun> GhostStore::Load(const Configs::TrackData& track, int gates) {
    const int trackId = track.id;
    State& s = S();
    auto [it, fresh] = s.known.try_emplace(trackId);
    std::shared_ptr<const GhostRun>& ghost = it->second;
    std::string source = "in memory";
    if (fresh && !s.folder.empty()) {
        const std::filesystem::path file = FileOf(s.folder, trackId);
        source = file.string();
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return nullptr;
        try {
            GhostRun run = GhostFile::Decode(ReadFile(file));
            CheckAgainst(run, track);
            ghost = std::make_shared<const GhostRun>(std::move(run));
        } catch (const GhostFileError& e) {
            cd::Log::Warningf("Ghost of track {} ignored: {}: {}; the next record replaces it", trackId, source,
                              e.what());
            return nullptr;
        }
    }
    if (ghost && ghost->gateTimes.size() != static_cast<size_t>(gates)) {
        cd::Log::Warningf(
            "Ghost of track {} ignored: {} was recorded on a route of {} gates, the track now has {}; the next "
            "record replaces it",
            trackId, source, ghost->gateTimes.size(), gates);
        ghost = nullptr;
    }
    return ghost;
}

void GhostStore::Save(GhostRun run) {
    State& s = S();
    auto ghost = std::make_shared<const GhostRun>(std::move(run));
    s.known[ghost->trackId] = ghost;
    if (s.folder.empty()) return;
    s.ReportFailures();
    const std::filesystem::path file = FileOf(s.folder, ghost->trackId);
    SetAsideFolderInTheWay(file);
    // Encoded on the writer thread: the finish frame only hands the run over.
    s.writer.Hand(file, [ghost] { return GhostFile::Encode(*ghost); });
}

bool GhostStore::WaitForWrites() {
    State& s = S();
    bool ok = s.writer.Wait();
    s.ReportFailures();
    return ok;
}

}  // namespace Game
