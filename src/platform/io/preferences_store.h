#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/io/background_writer.h"
#include "platform/io/file_ops.h"

namespace cd {

// Texts, integers and floats by key. File-backed when given a path: the file is read once at
// construction; a flush hands a copy of the whole store to the store's writer thread, which
// writes it atomically (so the frame never waits for the disk), always the latest copy handed
// over, one write at a time, in order. Until a flush, writes live only in memory.
// An entry of the file that cannot be read is logged by key and dropped, the rest is kept, and
// the file's original bytes are kept aside once as "<file>.broken-<UTC time>"; a file of which
// nothing reads is moved there and the store starts empty.
// Used from one thread (the engine's); only the writer thread's own copies cross over.
class PreferencesStore {
public:
    // A read-only store never writes, moves or deletes anything: its load reports what is
    // damaged and leaves the file as it is, and a flush fails.
    enum class Access { ReadWrite, ReadOnly };

    // What the load found in the file.
    struct LoadReport {
        // One line for each entry that was dropped and for what is wrong with the file as a whole.
        std::vector<std::string> problems;
        // The file was there but nothing of it could be read: the store started empty.
        bool nothingRead = false;
        // Where the file's original bytes were kept, when they had to be.
        std::filesystem::path keptAs;
        // Why they could not be kept, or why the file could not be reached at all.
        std::string failure;

        bool Damaged() const { return !problems.empty() || !failure.empty(); }
    };

    // In memory only; Flush succeeds without touching any file.
    PreferencesStore();
    // Loads `file` now. `ops` (not owned) must outlive the store; nullptr means the real file system.
    explicit PreferencesStore(std::filesystem::path file, FileOps* ops = nullptr, Access access = Access::ReadWrite);
    // Writes what a flush was asked for (RequestFlush) and waits for the writer thread.
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // A getter returns `def` when the key is absent or holds another type.
    std::string GetString(std::string_view key, std::string_view def = "") const;
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.f) const;

    // A setter replaces whatever the key held, whatever its type. Keys must be valid UTF-8
    // (std::invalid_argument otherwise); values may be any bytes.
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    // A text made only when it is next needed (a read of the key, a flush, Serialize): a value
    // saved several times in one frame is made once. Setting or deleting the key drops it.
    void SetStringLazily(std::string_view key, std::function<std::string()> make);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Hands the whole store to the writer thread if anything changed since the last hand-over or
    // the latest write failed, and returns at once. Failed writes are logged on the next flush,
    // wait or destruction, from the calling thread.
    void FlushInBackground();
    // Notes that a flush is wanted soon (at the end of the frame); Wait and the destructor do it
    // if nothing did before.
    void RequestFlush() { flushRequested_ = true; }
    bool FlushRequested() const { return flushRequested_; }
    // Does a requested flush, then waits until everything handed over is written. False when the
    // latest write failed (it is logged, and the next flush tries again).
    bool Wait();
    // FlushInBackground, then Wait.
    bool Flush();

    // The file's exact content as the writer writes it.
    std::string Serialize() const;

    const LoadReport& Loaded() const { return loaded_; }
    // Why the latest write failed; empty when it did not.
    std::string LastWriteError() const;

    // Empty for an in-memory store.
    const std::filesystem::path& File() const { return file_; }
    size_t Size() const;

private:
    using Value = std::variant<std::string, int, float>;
    using Values = std::map<std::string, Value, std::less<>>;

    void Set(std::string_view key, Value value) const;
    void Make(std::string_view key) const;
    void MakeAll() const;
    const Value* Find(std::string_view key) const;
    void Load();
    void SetAside(const std::string& why);
    void KeepCopy(const std::string& text);
    void ReportFailures();

    std::filesystem::path file_;
    FileOps* ops_;
    Access access_ = Access::ReadWrite;
    LoadReport loaded_;
    // Lazy texts become plain values when read, also from a const getter.
    mutable Values values_;
    mutable std::map<std::string, std::function<std::string()>, std::less<>> lazy_;
    mutable bool dirty_ = false;
    bool flushRequested_ = false;
    BackgroundWriter writer_;
};

}  // namespace cd
