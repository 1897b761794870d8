#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cd {

// Values the game can change without a release, read from a JSON object of key -> value in the
// data folder. Every getter takes the caller's default, used when the file or the key is absent
// or the value has the wrong type; a broken file is logged and counts as absent.
class RemoteSettings {
public:
    // Reads the file once; later getters use what was read. Calling it again replaces the values.
    // False when there was no usable file.
    static bool Load(const std::filesystem::path& path);
    // remote_settings.json in the device's data folder.
    static bool Load();

    // A JSON true or false.
    static bool GetBool(std::string_view key, bool fallback);
    // A JSON whole number within int range (30.0 counts as 30).
    static int GetInt(std::string_view key, int fallback);
    // Any finite JSON number within float range.
    static float GetFloat(std::string_view key, float fallback);
    static std::string GetString(std::string_view key, std::string_view fallback);

    // Overrides win over the file until cleared or the run ends (tests).
    static void Override(std::string_view key, bool value);
    static void Override(std::string_view key, int value);
    static void Override(std::string_view key, double value);
    static void Override(std::string_view key, std::string_view value);
    static void Override(std::string_view key, const char* value) { Override(key, std::string_view(value)); }
    static void ClearOverrides();
};

}  // namespace cd
