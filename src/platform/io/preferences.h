#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/io/preferences_store.h"

namespace cd {

// The preferences the game's code reads and writes. Every run starts with a fresh in-memory
// store; the application installs the file-backed one at start-up with Use.
// Writes stay in memory until Save, which the profile save calls and which writes the whole store
// on the store's writer thread.
class Preferences {
public:
    static PreferencesStore& Store();
    // nullptr goes back to a fresh in-memory store.
    static void Use(std::shared_ptr<PreferencesStore> store);

    static std::string GetString(std::string_view key, std::string_view def = "");
    static int GetInt(std::string_view key, int def = 0);
    static float GetFloat(std::string_view key, float def = 0.f);
    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    // A text made when the store next needs it: see PreferencesStore::SetStringLazily.
    static void SetStringLazily(std::string_view key, std::function<std::string()> make);

    // Stored as the integer 1 or 0; true exactly when the stored integer is 1, `def` when the key
    // is absent or holds no integer.
    static bool GetBool(std::string_view key, bool def = false);
    static void SetBool(std::string_view key, bool value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Has the whole store written, without waiting for the disk. Inside a frame the flush happens
    // once, at the end of the frame, however often it is asked for; outside a frame, at once.
    // A failed write is logged and tried again by the next save.
    static void Save();
    // Waits until what Save asked for is on disk; false (and logged) when the write failed.
    // Leaving a scene and the end of a run wait here.
    static bool WaitForWrites();
    // Save, at once, then WaitForWrites: for commands that must know.
    static bool SaveAndWait();
};

}  // namespace cd
