/*
 * Checks which interface objects the spawners create when they wake. The first test loads a small
 * scene twice, once for each value of the profile's start-track flag, and looks for the created
 * objects by name. The second wakes a touch controls spawner directly and follows it until it
 * removes itself.
 */
#include "game/spawner.h"

#include <gtest/gtest.h>

#include "game/mobile_controls_spawner.h"
#include "platform/core/scene_manager.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using SpawnerTest = WorldTest;

TEST_F(SpawnerTest, TheDrivingInterfaceComesWithTheTrackOrTheFreeRideInterface) {
    for (bool track : {false, true}) {
        SCOPED_TRACE(track ? "career track" : "free ride");
        // Set before the load, so the spawner finds the choice whenever it reads it.
        Profile().SetIsStartTrack(track);
        SceneManager::RegisterScene("Interfaces", [](Scene&) {
            GameObject* go = GameObject::Create("Interface");
            go->SetActive(false);  // configured, then woken, as a scene file does
            auto* s = go->AddComponent<Game::Spawner>();
            s->VehicleCanvas.name = "VehicleCanvas";
            s->GameUI.name = "GameUI";
            s->TrackUI.name = "TrackUI";
            go->SetActive(true);
        });
        ASSERT_TRUE(SceneManager::LoadScene("Interfaces"));
        engine.Step();
        Scene* scene = SceneManager::GetActiveScene();
        EXPECT_NE(scene->Find("VehicleCanvas"), nullptr);
        // Exactly one of the two may exist: TrackUI when the flag is set, GameUI when it is not.
        // VehicleCanvas comes either way.
        EXPECT_EQ(scene->Find("TrackUI") != nullptr, track);
        EXPECT_EQ(scene->Find("GameUI") != nullptr, !track);
    }
}

TEST_F(SpawnerTest, TouchControlsAreCreatedAtTheSpawnersPoseWhichThenGoes) {
    GameObject* go = GameObject::Create("MobileControlsSpawner");
    go->SetActive(false);
    // The pose has to be in place before the object wakes, because the controls are created during
    // SetActive(true): they are found below without a step in between.
    go->transform()->SetPosition({0, 3, 1});
    go->AddComponent<Game::MobileControlsSpawner>()->controlsTemplate.name = "MobileControls";
    go->SetActive(true);
    GameObject* controls = SceneManager::GetActiveScene()->Find("MobileControls");
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->transform()->position(), glm::vec3(0, 3, 1));
    EXPECT_NE(controls->Find("Throttle"), nullptr);
    // The spawner's removal is checked after a frame has run, not right after waking.
    engine.Step();
    EXPECT_EQ(SceneManager::GetActiveScene()->Find("MobileControlsSpawner"), nullptr);
}

}  // namespace
}  // namespace cd::test
