/*
 * Loads the menu scene into a fresh engine and gives the window tests short ways to reach its
 * objects by path and the current profile.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/game_data.h"
#include "localization/localizator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/device/culture.h"
#include "platform/io/preferences.h"
#include "platform/ui/text.h"
#include "ui/windows/window.h"

namespace cd::test {

// The game's own menu scene "1_Menu", loaded on its own (no start-up scene), in English, with an
// empty preferences store.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        // Fixed along with the language, so expected texts do not depend on the machine's
        // settings.
        Culture::SetCurrent(Culture::EnglishUnitedStates());
        Localization::Localizator::SetLanguage(SystemLanguage::English);
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // Left for subclasses to call, so they can prepare what the scene needs while loading, such as
    // the network server.
    void LoadMenu() {
        ASSERT_TRUE(SceneManager::LoadScene("1_Menu"));
        engine.RunFrames(2);
    }
    // A wrong path is reported as a test failure and gives null.
    static GameObject* At(const std::string& path) {
        GameObject* go = SceneManager::GetSceneByName("1_Menu")->Find(path);
        if (!go) ADD_FAILURE() << "no " << path << " in the menu";
        return go;
    }
    static std::string TextAt(const std::string& path) { return At(path)->GetComponent<Text>()->text(); }
    static bool ActiveAt(const std::string& path) { return At(path)->activeInHierarchy(); }
    static Game::PlayerProfile& Profile() { return Game::GameData::CurrentProfile(); }

    // As a member it exists before SetUp runs and outlives TearDown.
    Engine engine;
};

}  // namespace cd::test
