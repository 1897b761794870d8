#include "game/game_data.h"

#include <memory>

#include "platform/core/app_static.h"
#include "platform/core/json_fast_reader.h"
#include "platform/core/json_writer.h"
#include "platform/core/log.h"
#include "platform/io/preferences.h"

namespace Game {
namespace {

struct State {
    std::shared_ptr<PlayerProfile> currentProfile;
    UI::Windows::WindowType nextWindow = UI::Windows::WindowType::Map;
};

// Only a hint for the next text's room, so it outlives runs (and any teardown order).
size_t g_lastTextSize = 0;

cd::AppStatic<State>& Current() {
    static cd::AppStatic<State> state;
    return state;
}

std::shared_ptr<PlayerProfile> ReadStored() {
    std::string text = cd::Preferences::GetString(GameData::key);
    if (text.empty()) return std::make_shared<PlayerProfile>();
    auto profile = std::make_shared<PlayerProfile>();
    try {
        cd::FromJsonFast(text, *profile);
        return profile;
    } catch (const std::exception& e) {
        cd::Log::Errorf("The stored profile could not be read, starting a new one: {}", e.what());
    }
    // The reader may have left it half-filled.
    return std::make_shared<PlayerProfile>();
}

State& Loaded() {
    State& s = Current().get();
    if (!s.currentProfile) {
        s.currentProfile = ReadStored();
        s.currentProfile->OnChange.SubscribeUnowned(&GameData::Save);
    }
    return s;
}

}  // namespace

PlayerProfile& GameData::CurrentProfile() { return *Loaded().currentProfile; }

void GameData::Save() {
    // Serialised when the store next needs the text: the saves of one frame make it once.
    cd::Preferences::SetStringLazily(key, [profile = Loaded().currentProfile] {
        std::string text;
        // A large profile grows by doubling otherwise, copying itself several times over.
        text.reserve(g_lastTextSize + g_lastTextSize / 16);
        cd::JsonWriter(text).WriteRecord(*profile);
        g_lastTextSize = text.size();
        return text;
    });
    cd::Preferences::Save();
}

UI::Windows::WindowType GameData::NextWindow() { return Loaded().nextWindow; }

void GameData::SetNextWindow(UI::Windows::WindowType window) { Loaded().nextWindow = window; }

}  // namespace Game
