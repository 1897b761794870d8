/*
 * Loads a single scene that declares the props with their parameters and checks that the values
 * arrive in the fields of the same names. The file is written to a temporary resource folder, the
 * engine is pointed at it, and after loading one step runs before the active scene is read.
 * Objects are then looked up by name and their components by type, so a component that failed to
 * load shows up as a missing one.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "props/move_position.h"
#include "props/move_rigidbody.h"
#include "props/rotate_camera.h"
#include "props/rotate_game_obj.h"
#include "props/rotate_rigidbody.h"
#include "props/trigger_parent.h"
#include "props/tween_position.h"
#include "props/tween_rotation.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

TEST(PropsSceneFileTest, ScenesConfigureEveryPropByItsFieldNames) {
    Log::SetConsoleEnabled(false);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    // The JSON keys are spelled exactly like the C++ members, including mixed styles such as
    // "PosDelta" and "m_EulerAngleVelocity". Renaming a member's key breaks existing scene files,
    // and this test with them. Where a prop drives a body, the Rigidbody is listed before it.
    WriteFile(dir.path() / "scenes" / "props.json", R"({"objects": [
      {"name": "Lift", "components": [{"type": "MovePosition", "PosDelta": [0, 2, 0], "Duration": 3, "Loop": false,
                                        "DelayAtFinishPosition": 0.5}]},
      {"name": "Ferry", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "isTrigger": true},
        {"type": "MoveRigidbody", "StartPosition": [0, 0, 0], "FinishPosition": [5, 0, 0]}, {"type": "TriggerParent"}]},
      {"name": "Door", "components": [{"type": "TweenPosition", "StartPosition": [1, 0, 0], "FinishPosition": [2, 0, 0]}]},
      {"name": "Gate", "components": [{"type": "Rigidbody"},
        {"type": "TweenRotation", "StartRotation": [0, 0, 0], "FinishRotation": [0, 90, 0]}]},
      {"name": "Sign", "components": [{"type": "RotateGameObj", "m_EulerAngleVelocity": [0, 30, 0]}]},
      {"name": "Fan", "components": [{"type": "Rigidbody"}, {"type": "RotateRigidbody", "m_EulerAngleVelocity": [0, 0, 60]}]},
      {"name": "Camera", "components": [{"type": "Camera"}]},
      {"name": "Pivot"},
      {"name": "Surface", "components": [{"type": "DragArea"},
        {"type": "RotateCamera", "camera": "Camera", "pivot": "Pivot", "speed": 0.25}]}
    ]})");
    EngineOptions o;
    o.resources = dir.path();
    Engine engine(o);
    ASSERT_TRUE(SceneManager::LoadScene("props"));
    engine.Step();
    Scene* s = SceneManager::GetActiveScene();
    // The JSON gives no name for the scene, so it must come from the name passed to LoadScene.
    ASSERT_EQ(s->name(), "props");
    auto* lift = s->Find("Lift")->GetComponent<MovePosition>();
    // These are settings, not running state, so the step taken above leaves them as they were
    // read.
    EXPECT_EQ(lift->PosDelta, glm::vec3(0, 2, 0));
    EXPECT_FLOAT_EQ(lift->Duration, 3);
    EXPECT_FALSE(lift->Loop);
    EXPECT_FLOAT_EQ(lift->DelayAtFinishPosition, 0.5f);
    EXPECT_EQ(s->Find("Ferry")->GetComponent<MoveRigidbody>()->FinishPosition, glm::vec3(5, 0, 0));
    EXPECT_NE(s->Find("Ferry")->GetComponent<TriggerParent>(), nullptr);
    EXPECT_EQ(s->Find("Door")->GetComponent<TweenPosition>()->StartPosition, glm::vec3(1, 0, 0));
    EXPECT_EQ(s->Find("Gate")->GetComponent<TweenRotation>()->FinishRotation, glm::vec3(0, 90, 0));
    EXPECT_EQ(s->Find("Sign")->GetComponent<RotateGameObj>()->m_EulerAngleVelocity, glm::vec3(0, 30, 0));
    EXPECT_EQ(s->Find("Fan")->GetComponent<RotateRigidbody>()->m_EulerAngleVelocity, glm::vec3(0, 0, 60));
    auto* rotate = s->Find("Surface")->GetComponent<RotateCamera>();
    // Both references are plain object names in the file, but they resolve by the type of the
    // field: `camera` to the Camera component on the object "Camera", `pivot` to the object
    // "Pivot" itself.
    EXPECT_EQ(rotate->camera.get(), s->Find("Camera")->GetComponent<Camera>());
    EXPECT_EQ(rotate->pivot.get(), s->Find("Pivot"));
    EXPECT_FLOAT_EQ(rotate->speed, 0.25f);
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace cd::test
