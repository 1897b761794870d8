#include "platform/io/preferences.h"

#include "platform/core/app_static.h"
#include "platform/core/engine.h"

namespace cd {
namespace {

// Starts empty each run: a store made up front would be the same object after every reset.
// Function-local so a static initialiser elsewhere may already use it.
AppStatic<std::shared_ptr<PreferencesStore>>& Current() {
    static AppStatic<std::shared_ptr<PreferencesStore>> current{nullptr};
    return current;
}

}  // namespace

PreferencesStore& Preferences::Store() {
    auto& current = Current();
    if (!current.get()) current = std::make_shared<PreferencesStore>();
    return *current.get();
}

void Preferences::Use(std::shared_ptr<PreferencesStore> store) { Current() = std::move(store); }

std::string Preferences::GetString(std::string_view key, std::string_view def) { return Store().GetString(key, def); }
int Preferences::GetInt(std::string_view key, int def) { return Store().GetInt(key, def); }
float Preferences::GetFloat(std::string_view key, float def) { return Store().GetFloat(key, def); }
void Preferences::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
void Preferences::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void Preferences::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void Preferences::SetStringLazily(std::string_view key, std::function<std::string()> make) {
    Store().SetStringLazily(key, std::move(make));
}

bool Preferences::GetBool(std::string_view key, bool def) { return Store().GetInt(key, def ? 1 : 0) == 1; }
void Preferences::SetBool(std::string_view key, bool value) { Store().SetInt(key, value ? 1 : 0); }

bool Preferences::HasKey(std::string_view key) { return Store().HasKey(key); }
void Preferences::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Preferences::DeleteAll() { Store().DeleteAll(); }

void Preferences::Save() {
    PreferencesStore& store = Store();
    Engine* engine = Engine::TryCurrent();
    if (!engine || !engine->InFrame()) {
        store.FlushInBackground();
        return;
    }
    // A pick-up saves twice in a row: one write at the end of the frame carries both.
    if (!store.FlushRequested()) {
        engine->QueueEndOfFrame([held = Current().get()] {
            if (held->FlushRequested()) held->FlushInBackground();
        });
    }
    store.RequestFlush();
}

bool Preferences::WaitForWrites() { return Store().Wait(); }

bool Preferences::SaveAndWait() { return Store().Flush(); }

}  // namespace cd
