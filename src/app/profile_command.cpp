#include "app/profile_command.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/app_paths.h"
#include "app/command_guard.h"
#include "app/progress_document.h"
#include "configs/track_data.h"
#include "game/game_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/wall_clock.h"
#include "platform/io/atomic_file.h"
#include "platform/io/folder_lock.h"
#include "platform/io/preferences.h"
#include "platform/io/user_file.h"

namespace cd::app {
namespace {

// Filled by the command line parser and read by the handler that runs. A field whose option a
// subcommand does not offer keeps its default, so Path and Reset run with an empty `resources`.
struct ProfileOptions {
    std::string dataDir;
    std::string resources;
    std::string file;  // export and import
    bool raw = false;
    bool yes = false;
};

// What the store says in the log while the command works with it (a damaged file, a failed
// write), the command says itself in its own line: the log stays off the console meanwhile.
class QuietConsole {
public:
    QuietConsole() : was_(Log::ConsoleEnabled()) { Log::SetConsoleEnabled(false); }
    ~QuietConsole() { Log::SetConsoleEnabled(was_); }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    bool was_;
};

bool SaveAndWait() {
    QuietConsole quiet;
    return Preferences::SaveAndWait();
}

// A run of the engine for the device settings and the resources, with the data folder's store.
struct Session {
    explicit Session(const ProfileOptions& o, DataDirUse use = DataDirUse::Make) : engine(Options(o)) {
        dataDir = ResolveDataDir(o.dataDir, use);
        file = PreferencesFile(dataDir);
    }
    static EngineOptions Options(const ProfileOptions& o) {
        EngineOptions eo;
        eo.resources = ResolveResources(o.resources);
        return eo;
    }
    void OpenStore(PreferencesStore::Access access = PreferencesStore::Access::ReadWrite) {
        QuietConsole quiet;
        UsePreferencesIn(dataDir, access);
    }
    // The data folder's lock, for a command that writes; null once it has said why there is none
    // ("Not resetting: ..." with `refusal` "Not resetting").
    std::unique_ptr<FolderLock> Lock(const char* refusal, const char* after = "") const {
        std::string error;
        auto lock = FolderLock::TryLock(dataDir, error);
        if (!lock) std::cerr << refusal << ": " << error << "." << after << "\n";
        return lock;
    }

    Engine engine;
    std::filesystem::path dataDir;
    std::filesystem::path file;
};

// "1:02.35", as race times are shown.
std::string RaceTime(float seconds) {
    // The cast cuts off the fraction, so 62.35 gives 1 minute and leaves 2.35 seconds, which the
    // width of 5 with a leading zero prints as "02.35".
    int minutes = static_cast<int>(seconds / 60.f);
    return fmt::format("{}:{:05.2f}", minutes, seconds - 60.f * static_cast<float>(minutes));
}

// The stored career results as one compact JSON object of the file's entries ("track_0_complete":
// {"int":1}, ...), or "" when none is stored.
std::string RawTrackResults(const PreferencesStore& store) {
    nlohmann::json results = TrackResultEntries(store);
    // An empty object would dump as "{}"; the empty text instead lets Show leave the line out
    // altogether.
    return results.empty() ? "" : results.dump();
}

// One line on what the load of a damaged store found, or "" when it read cleanly.
std::string Damage(const std::filesystem::path& file, const PreferencesStore::LoadReport& loaded) {
    if (!loaded.Damaged()) return "";
    std::string what = loaded.failure;
    // The separator goes in only when something stands before it: a failure "x" with problems "a"
    // and "b" reads "x; a; b", and without a failure it reads "a; b".
    for (const auto& p : loaded.problems) what += (what.empty() ? "" : "; ") + p;
    return fmt::format("The preferences file {} is damaged ({}). {}", file.string(), what,
                       loaded.nothingRead ? "Nothing in it can be read: the game will set it aside and start anew."
                                          : "The game will keep every entry that reads and set the file aside.");
}

int Show(const ProfileOptions& o) {
    Session s(o, DataDirUse::Read);
    // Looking changes nothing on disk, and needs no lock: the game may be running.
    s.OpenStore(PreferencesStore::Access::ReadOnly);
    const std::string damage = Damage(s.file, Preferences::Store().Loaded());
    if (!damage.empty()) std::cerr << damage << "\n";
    const bool stored = Preferences::HasKey(Game::GameData::key);
    const std::string text = Preferences::GetString(Game::GameData::key);
    if (o.raw) {
        std::cout << text;
        // Then the career results, as the file holds them, on a line of their own: the profile line
        // stays the stored text byte for byte, and each line is JSON.
        if (std::string results = RawTrackResults(Preferences::Store()); !results.empty())
            std::cout << '\n' << results << '\n';
        std::cout << std::flush;
        return damage.empty() ? 0 : 1;
    }
    if (Preferences::Store().Loaded().nothingRead) return 1;
    int rc = damage.empty() ? 0 : 1;
    if (!stored) {
        std::cout << "No profile stored in " << s.file.string() << " (the game starts a new one).\n";
    } else {
        try {
            std::cout << nlohmann::ordered_json::parse(text).dump(2) << "\n";  // in the stored key order
        } catch (const std::exception& e) {
            std::cerr << "The stored profile is not JSON; the game will log it and start a new one: " << e.what()
                      << "\n";
            rc = 1;
        }
    }

    auto tracks = Configs::TrackData::AllById();
    std::cout << "\nCareer results:\n";
    if (tracks.empty()) std::cout << "  (no career tracks in the resources)\n";
    for (auto& t : tracks) {
        std::cout << fmt::format(
            "  {:>3}  {:<24} {:<9} best {:>9}  {}\n", t->Id(), t->TrackName, t->Complete() == 1 ? "finished" : "-",
            t->BestTime() > 0 ? RaceTime(t->BestTime()) : "-", t->Available() == 1 ? "open" : "locked");
    }
    return rc;
}

int Reset(const ProfileOptions& o) {
    Session s(o);
    if (!o.yes) {
        std::cerr << "Not resetting: this deletes the player's profile and career results in " << s.file.string()
                  << ". Run again with --yes to do it.\n";
        return 1;
    }
    auto lock = s.Lock("Not resetting");
    if (!lock) return 1;
    s.OpenStore();
    if (const auto& failure = Preferences::Store().Loaded().failure; !failure.empty()) {
        std::cerr << "Not resetting: the preferences file " << s.file.string() << " " << failure << ".\n";
        return 1;
    }
    // Every career result in the store, also of tracks the resources no longer have.
    std::vector<std::string> keys = TrackResultKeys(Preferences::Store());
    const bool hadProfile = Preferences::HasKey(Game::GameData::key);
    if (hadProfile) Preferences::DeleteKey(Game::GameData::key);
    for (auto& k : keys) Preferences::DeleteKey(k);
    if (!SaveAndWait()) {
        std::cerr << "Could not write " << s.file.string() << " (" << Preferences::Store().LastWriteError()
                  << "); nothing was reset.\n";
        return 1;
    }
    if (!hadProfile && keys.empty())
        std::cout << "Nothing to reset in " << s.file.string() << ".\n";
    else
        std::cout << fmt::format("Removed {}{} career result(s) from {}.\n", hadProfile ? "the profile and " : "",
                                 keys.size(), s.file.string());
    return 0;
}

// Turns the error text of the atomic write into an exception. Import relies on that: a backup that
// cannot be written ends the command before the store is opened.
void WriteWholeFile(const std::filesystem::path& file, const std::string& text) {
    std::string error;
    if (!AtomicFile::Write(file, text, FileOps::System(), &error))
        throw std::runtime_error(fmt::format("cannot write '{}': {}", file.string(), error));
}

int Export(const ProfileOptions& o) {
    Session s(o, DataDirUse::Read);
    std::error_code ec;
    if (!std::filesystem::is_directory(s.dataDir, ec)) {
        // Most likely a mistyped folder: a document of a new player's progress would mislead.
        std::cerr << "Not exporting: there is no data folder at '" << s.dataDir.string() << "'.\n";
        return 1;
    }
    // Reading only, as show does: the game may be running.
    s.OpenStore(PreferencesStore::Access::ReadOnly);
    const PreferencesStore::LoadReport& loaded = Preferences::Store().Loaded();
    if (loaded.nothingRead || !loaded.failure.empty()) {
        std::cerr << "Not exporting: " << Damage(s.file, loaded) << "\n";
        return 1;
    }
    // Whatever still reads goes out; what did not is said.
    if (loaded.Damaged()) std::cerr << Damage(s.file, loaded) << "\n";
    ProgressDocument doc;
    try {
        doc = ProgressDocument::FromStore(Preferences::Store());
    } catch (const std::exception& e) {
        std::cerr << "Not exporting: " << e.what() << " (in " << s.file.string() << ").\n";
        return 1;
    }
    std::vector<std::string> ghostsLeftOut;
    doc.TakeGhosts(GhostsFolder(s.dataDir), ghostsLeftOut);
    // Never a document that import would refuse for its size: the last ghosts stay behind.
    std::string text = doc.Text();
    while (text.size() > ProgressDocument::kMaxBytes && !doc.ghosts.empty()) {
        ghostsLeftOut.push_back(
            fmt::format("the ghost of track {}: the document would be larger than the {} an "
                        "import reads",
                        doc.ghosts.back().id, UserFile::SizeText(ProgressDocument::kMaxBytes)));
        doc.ghosts.pop_back();
        text = doc.Text();
    }
    WriteWholeFile(o.file, text);
    std::cout << fmt::format("Exported the profile and {} career result(s) from {} to {}.\n", doc.tracks.size(),
                             s.file.string(), o.file);
    if (doc.tracksLeftOut > 0)
        std::cout << fmt::format("Left out {} result(s) of tracks the game no longer has.\n", doc.tracksLeftOut);
    if (!doc.ghosts.empty())
        std::cout << fmt::format("Exported {} ghost(s) of the career tracks.\n", doc.ghosts.size());
    for (auto& why : ghostsLeftOut) std::cout << "Left out " << why << "\n";
    return 0;
}

// "<file>.before-import-<UTC time>", never over an older one.
std::filesystem::path BackupPath(const std::filesystem::path& file) {
    std::filesystem::path base = file;
    // Cut to whole seconds so that the name carries no fraction. Two backups made within one
    // second therefore get the same base name, which the loop below tells apart.
    base += fmt::format(".before-import-{:%Y%m%dT%H%M%SZ}", std::chrono::floor<std::chrono::seconds>(WallClock::Now()));
    std::filesystem::path path = base;
    std::error_code ec;
    // Tries the base name, then "-2", "-3" and so on until one is free. symlink_status looks at
    // the link itself, so a link that points nowhere still counts as a name in use.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(path, ec)); ++n) {
        path = base;
        path += fmt::format("-{}", n);
    }
    return path;
}

// The ghosts folder replaced by a document's ghosts: they are written into a fresh folder beside
// it first and swapped in by renames once the store is written, the old folder kept aside.
class GhostSwap {
public:
    explicit GhostSwap(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // Covers each early return between Prepare and Commit: a staged folder still on record is
    // removed. After a successful Commit none is on record.
    ~GhostSwap() { Abandon(); }
    // Two copies would hold the same staged path, and the first one destroyed would delete the
    // folder under the other.
    GhostSwap(const GhostSwap&) = delete;
    GhostSwap& operator=(const GhostSwap&) = delete;

    // False, with error(), when the ghosts could not be written.
    bool Prepare(const ProgressDocument& doc) {
        // staged_ stays empty, which Commit takes as success with nothing to do. When only the
        // document has no ghosts, an empty folder is staged all the same, so that the old ghosts
        // make way.
        if (doc.ghosts.empty() && !HasEntries(folder_)) return true;  // none before, none after
        std::string name = folder_.string() + ".import-XXXXXX";
        // mkdtemp overwrites the six X's in place, hence the writable string. The folder is made
        // beside the target because a rename cannot cross file systems.
        if (!mkdtemp(name.data())) {
            error_ = fmt::format("cannot make a folder beside {}: {}", folder_.string(), std::strerror(errno));
            return false;
        }
        // Recorded before the ghosts are written, so that Abandon can find and remove a
        // half-filled folder.
        staged_ = name;
        try {
            doc.WriteGhosts(staged_);
        } catch (const std::exception& e) {
            error_ = e.what();
            Abandon();
            return false;
        }
        return true;
    }
    void Abandon() {
        std::error_code ec;
        if (!staged_.empty()) std::filesystem::remove_all(staged_, ec);
        // Clearing the path makes a second call do nothing, which matters because Import and the
        // failure paths call this ahead of the destructor.
        staged_.clear();
    }
    // Puts the written ghosts in place; false, with error(), when it could not.
    bool Commit() {
        if (staged_.empty()) return true;
        std::error_code ec;
        // An old folder with ghosts in it is renamed rather than deleted, so that it can be moved
        // back if the second rename fails.
        if (HasEntries(folder_)) {
            keptAs_ = BackupPath(folder_);
            std::filesystem::rename(folder_, keptAs_, ec);
            if (ec) {
                error_ = fmt::format("cannot move {} aside: {}", folder_.string(), ec.message());
                keptAs_.clear();
                Abandon();
                return false;
            }
        } else {
            std::filesystem::remove(folder_, ec);  // an empty folder, or none
        }
        std::filesystem::rename(staged_, folder_, ec);
        // Undoes the first rename where there was one, and forgets the kept path once the old
        // folder is back under its own name.
        if (ec) {
            error_ = fmt::format("cannot rename {} to {}: {}", staged_.string(), folder_.string(), ec.message());
            std::error_code back;
            if (!keptAs_.empty()) std::filesystem::rename(keptAs_, folder_, back);
            if (!back) keptAs_.clear();
            Abandon();
            return false;
        }
        staged_.clear();
        return true;
    }

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& keptAs() const { return keptAs_; }
    const std::string& error() const { return error_; }

private:
    // The error_code overloads keep a missing folder from throwing: it is not a directory, so the
    // answer is simply false.
    static bool HasEntries(const std::filesystem::path& folder) {
        std::error_code ec;
        return std::filesystem::is_directory(folder, ec) && !std::filesystem::is_empty(folder, ec);
    }

    std::filesystem::path folder_, staged_, keptAs_;
    std::string error_;
};

int Import(const ProfileOptions& o) {
    Session s(o);
    ProgressDocument doc;
    try {
        doc = ProgressDocument::Parse(UserFile::Read(o.file, ProgressDocument::kMaxBytes));
    } catch (const UserFileError& e) {
        std::cerr << "Not importing: " << e.what() << ". Nothing was changed.\n";
        return 1;
    } catch (const ProgressError& e) {
        std::cerr << "Not importing " << o.file << ": " << e.what() << ". Nothing was changed.\n";
        return 1;
    }
    auto lock = s.Lock("Not importing", " Nothing was changed.");
    if (!lock) return 1;
    // The store as it was, kept whole before anything replaces it.
    std::filesystem::path backup;
    std::error_code ec;
    if (std::filesystem::exists(s.file, ec)) {
        backup = BackupPath(s.file);
        try {
            WriteWholeFile(backup, UserFile::Read(s.file, ProgressDocument::kMaxBytes));
        } catch (const std::exception& e) {
            std::cerr << "Not importing: the store could not be kept aside (" << e.what()
                      << "). Nothing was changed.\n";
            return 1;
        }
    }
    s.OpenStore();
    // A copy of a store that stays as it was is not kept.
    auto dropBackup = [&] {
        if (!backup.empty()) std::filesystem::remove(backup, ec);
    };
    if (const auto& failure = Preferences::Store().Loaded().failure; !failure.empty()) {
        dropBackup();
        std::cerr << "Not importing: the preferences file " << s.file.string() << " " << failure
                  << ". Nothing was changed.\n";
        return 1;
    }
    // The document's ghosts go in beside the results they belong to, in place of the old ones: written
    // aside first, so that nothing changes unless they are all on disk.
    GhostSwap ghosts(GhostsFolder(s.dataDir));
    if (!ghosts.Prepare(doc)) {
        dropBackup();
        std::cerr << "Not importing: " << ghosts.error() << ". Nothing was changed.\n";
        return 1;
    }
    doc.ReplaceIn(Preferences::Store());
    if (!SaveAndWait()) {
        dropBackup();
        ghosts.Abandon();
        std::cerr << "Could not write " << s.file.string() << " (" << Preferences::Store().LastWriteError()
                  << "); the stored progress is as it was.\n";
        return 1;
    }
    std::cout << fmt::format("Imported the profile and {} career result(s) from {} into {}.\n", doc.tracks.size(),
                             o.file, s.file.string());
    if (!backup.empty()) std::cout << "The previous store is kept as " << backup.string() << ".\n";
    if (!ghosts.Commit()) {
        std::cerr << "The ghosts were not put in place: " << ghosts.error() << ". The game races the ones it had.\n";
        return 1;
    }
    if (!doc.ghosts.empty())
        std::cout << fmt::format("Imported {} ghost(s) of the career tracks into {}.\n", doc.ghosts.size(),
                                 ghosts.folder().string());
    if (!ghosts.keptAs().empty()) std::cout << "The previous ghosts are kept in " << ghosts.keptAs().string() << ".\n";
    return 0;
}

int Path(const ProfileOptions& o) {
    Session s(o, DataDirUse::Read);
    std::cout << s.file.string() << "\n";
    return 0;
}

// Registers one subcommand. `extra` adds its own options and is called at once, so it may capture
// the caller's locals by reference.
void Subcommand(CLI::App& parent, const char* name, const char* help, const std::shared_ptr<ProfileOptions>& opts,
                int (*run)(const ProfileOptions&), const std::function<void(CLI::App&)>& extra = {}) {
    CLI::App* sub = parent.add_subcommand(name, help);
    sub->add_option("--data-dir", opts->dataDir, "Persistent data folder (default: per-user data folder)");
    if (extra) extra(*sub);
    std::string command = std::string("profile ") + name;
    // Captured by value because the callback runs during parsing, after AddProfileCommand has
    // returned. The copied shared_ptr keeps the options alive, and with them the fields the parser
    // writes into.
    sub->callback([opts, run, command] {
        Log::SetConsoleLevel(LogLevel::Warning);
        RunGuarded(command, [&] { return run(*opts); });
    });
}

}  // namespace

void AddProfileCommand(CLI::App& app) {
    auto opts = std::make_shared<ProfileOptions>();
    CLI::App* profile =
        app.add_subcommand("profile", "The stored player profile: show, reset, locate, export or import it");
    // Exactly one subcommand has to be given, so two handlers never run on the same options.
    profile->require_subcommand(1);
    Subcommand(*profile, "show", "Print the stored profile and the career results", opts, &Show, [&](CLI::App& sub) {
        sub.add_flag("--raw", opts->raw,
                     "Print the stored profile text exactly as stored (nothing when there is none), then the "
                     "stored career results as one line of JSON");
        sub.add_option("--resources", opts->resources, "Built-in resources folder (for the career tracks)");
    });
    Subcommand(*profile, "reset", "Delete the stored profile and the career results", opts, &Reset,
               [&](CLI::App& sub) { sub.add_flag("--yes", opts->yes, "Confirm the reset"); });
    Subcommand(*profile, "path", "Print the preferences file that holds the profile", opts, &Path);
    Subcommand(*profile, "export", "Write the profile and the career results to FILE as one JSON document", opts,
               &Export, [&](CLI::App& sub) {
                   sub.add_option("FILE", opts->file, "The document to write")->required();
                   sub.add_option("--resources", opts->resources, "Built-in resources folder (for the career tracks)");
               });
    Subcommand(*profile, "import",
               "Replace the stored profile and career results with those of FILE, once every field of it checks out; "
               "the previous store is kept beside it",
               opts, &Import, [&](CLI::App& sub) {
                   sub.add_option("FILE", opts->file, "A document written by export")->required();
                   sub.add_option("--resources", opts->resources, "Built-in resources folder (for the checks)");
               });
}

}  // namespace cd::app
