#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/io/file_ops.h"

namespace cd {

// Texts, integers and floats by key. File-backed when given a path: the file is read once at
// construction and written whole, atomically, by Flush; until then writes live only in memory.
// A damaged file is logged and set aside as "<file>.broken-<UTC time>", and the store starts empty.
// Not thread-safe: the engine runs on one thread.
class PreferencesStore {
public:
    // In memory only; Flush succeeds without touching any file.
    PreferencesStore();
    // Loads `file` now. `ops` (not owned) must outlive the store; nullptr means the real file system.
    explicit PreferencesStore(std::filesystem::path file, FileOps* ops = nullptr);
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

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the whole store if anything changed since the last successful flush. On failure the
    // error is logged, false is returned, and the values stay in memory for the next try.
    bool Flush();

    // The file's exact content as Flush writes it.
    std::string Serialize() const;

    // Empty for an in-memory store.
    const std::filesystem::path& File() const { return file_; }
    size_t Size() const { return values_.size(); }

private:
    using Value = std::variant<std::string, int, float>;

    void Set(std::string_view key, Value value);
    void Load();
    void SetAside(const std::string& why);

    std::filesystem::path file_;
    FileOps* ops_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace cd
