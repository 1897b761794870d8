/*
 * Keeps one ghost per track in memory and mirrors it to a file when a folder is set. Load reads a
 * track's file at most once per folder and remembers the answer, even when it is null. Save
 * replaces the memory entry first and then hands the encoding and writing to a background writer,
 * whose failures are logged at a later save, a wait or the end of the state.
 */
#include "race/ghost_store.h"

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <system_error>

#include "platform/core/app_static.h"
#include "platform/core/log.h"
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

}  // namespace

void GhostStore::UseFolder(const std::filesystem::path& folder) {
    State& s = S();
    s.folder = folder;
    // Answers remembered for the former folder do not hold for the new one, so each track is
    // looked up afresh.
    s.known.clear();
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

std::shared_ptr<const GhostRun> GhostStore::Load(int trackId, int gates) {
    State& s = S();
    // A new entry starts as null, and the early returns below leave it so; the next call finds it,
    // is not fresh, and skips the disk and the log line.
    auto [it, fresh] = s.known.try_emplace(trackId);
    std::shared_ptr<const GhostRun>& ghost = it->second;
    std::string source = "in memory";
    if (fresh && !s.folder.empty()) {
        const std::filesystem::path file = FileOf(s.folder, trackId);
        source = file.string();
        std::error_code ec;
        // This looks at the link itself, so a dangling link counts as present and ends in a logged
        // read error instead of passing for a track without a ghost.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return nullptr;
        try {
            GhostRun run = GhostFile::Decode(ReadFile(file));
            if (run.trackId != trackId) throw GhostFileError(fmt::format("the ghost of track {}", run.trackId));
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
        // ghost refers to the map's entry, so this clears the remembered run too and the warning
        // is not repeated on the next call.
        ghost = nullptr;
    }
    return ghost;
}

void GhostStore::Save(GhostRun run) {
    State& s = S();
    auto ghost = std::make_shared<const GhostRun>(std::move(run));
    // From here Load returns the new run even while its file is still being written. The writer's
    // lambda shares ownership, so replacing this entry later does not take the run away from it.
    s.known[ghost->trackId] = ghost;
    if (s.folder.empty()) return;
    s.ReportFailures();
    // Encoded on the writer thread: the finish frame only hands the run over.
    s.writer.Hand(FileOf(s.folder, ghost->trackId), [ghost] { return GhostFile::Encode(*ghost); });
}

bool GhostStore::WaitForWrites() {
    State& s = S();
    bool ok = s.writer.Wait();
    s.ReportFailures();
    return ok;
}

}  // namespace Game
