/*
 * Loads scenes from JSON text and checks what becomes of the vehicle components declared in them.
 * WithScene writes the text into a temporary directory and points the engine's resources there,
 * after which LoadScene finds it by the name "city". One test reads back the values of a good
 * scene and then lets its driver move the car; the other feeds in one bad value at a time and
 * looks for the error in the log. A frame has to run after LoadScene before the scene is examined.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/scene_manager.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "support/test_support.h"
#include "vehicle_fixture.h"

namespace cd::test {
namespace {

using ::testing::HasSubstr;
using VehicleSceneFileTest = VehicleTest;

// The file name fixes the scene's name: scenes/city.json is what LoadScene("city") reads. The
// directory must still exist at that point, so callers declare the TempDir before the Engine,
// which also makes it outlive the engine.
EngineOptions WithScene(const TempDir& dir, const std::string& json) {
    std::filesystem::create_directories(dir.path() / "scenes");
    WriteFile(dir.path() / "scenes" / "city.json", json);
    EngineOptions o = OneStepPerFrame();
    o.resources = dir.path();
    return o;
}

TEST_F(VehicleSceneFileTest, ScenesDeclareCarsDriversAndChaseCameras) {
    TempDir dir;
    Engine engine(WithScene(dir, R"({"objects": [
      {"name": "A", "position": [0, 0, 30]},
      {"name": "B", "position": [30, 0, 30]},
      {"name": "Car", "components": [
        {"type": "Rigidbody", "mass": 1000},
        {"type": "BoxCollider", "size": [2, 1.4, 4], "center": [0, 0.7, 0]},
        {"type": "VehicleCar", "maxSpeed": 90, "maxReverseSpeed": 15, "maxEngineTorque": 250, "brakeTorque": 2500,
         "clutchInertia": 0.2, "driveRatio": 7, "wheelRadius": 0.3, "maxSteerAngle": 30, "wheelBase": 2.4,
         "rollingResistance": 0.3, "enginePower": 110, "maxLateralAcceleration": 11, "canControl": false},
        {"type": "VehicleAiDriver", "waypoints": ["A", "B"], "reachRadius": 4, "cruiseSpeed": 35, "loop": false}]},
      {"name": "Cam", "components": [{"type": "ChaseCamera", "target": "Car", "distance": 8, "height": 3,
                                      "lookAtHeight": 0.5, "followSharpness": 0}]}
    ]})"));
    ASSERT_TRUE(SceneManager::LoadScene("city"));
    engine.RunFrames(2);  // in place at the end of the first, followed in the second
    Scene* s = SceneManager::GetActiveScene();
    auto* car = s->Find("Car")->GetComponent<VehicleCar>();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->maxSpeed, 90.0f);
    EXPECT_EQ(car->maxReverseSpeed, 15.0f);
    EXPECT_EQ(car->maxEngineTorque, 250.0f);
    EXPECT_EQ(car->brakeTorque, 2500.0f);
    EXPECT_EQ(car->clutchInertia, 0.2f);
    EXPECT_EQ(car->driveRatio, 7.0f);
    EXPECT_EQ(car->wheelRadius, 0.3f);
    EXPECT_EQ(car->maxSteerAngle, 30.0f);
    EXPECT_EQ(car->wheelBase, 2.4f);
    EXPECT_EQ(car->rollingResistance, 0.3f);
    EXPECT_EQ(car->enginePower, 110.0f);
    EXPECT_EQ(car->maxLateralAcceleration, 11.0f);
    EXPECT_FALSE(car->canControl());
    auto* driver = s->Find("Car")->GetComponent<VehicleAiDriver>();
    // Asserted, not just expected, because the next line indexes the second entry. The names in
    // the file must have become references to the scene's own objects.
    ASSERT_EQ(driver->waypoints.size(), 2u);
    EXPECT_EQ(driver->waypoints[1].get(), s->Find("B"));
    EXPECT_EQ(driver->reachRadius, 4.0f);
    EXPECT_EQ(driver->cruiseSpeed, 35.0f);
    EXPECT_FALSE(driver->loop);
    auto* cam = s->Find("Cam")->GetComponent<ChaseCamera>();
    EXPECT_EQ(cam->targetObject(), s->Find("Car"));
    EXPECT_EQ(cam->distance, 8.0f);
    // The car is still at the origin facing +z, so 8 m behind it and 3 m up is (0, 3, -8).
    EXPECT_NEAR(glm::distance(cam->transform()->position(), glm::vec3(0, 3, -8)), 0.0f, 1e-4f);
    // Out of control, the AI's input goes unused.
    engine.RunFrames(kFramesPerSecond);
    EXPECT_EQ(car->speed(), 0.0f);
    // No input is set by hand after this, so the speed gained comes from the driver component.
    car->SetCanControl(true);
    engine.RunFrames(kFramesPerSecond);
    EXPECT_GT(car->speed(), 5.0f);
}

TEST_F(VehicleSceneFileTest, ImpossibleValuesAreLoadErrorsNamingTheCar) {
    struct Case {
        const char* component;
        const char* wanted;
    };
    // The bounds differ by field: maxSpeed and the radii refuse zero, while clutchInertia and
    // maxLateralAcceleration refuse only negative values, as zero has a use there. A steer angle
    // of 90 degrees would bring the turning radius, wheelBase / tan(angle), down to nothing.
    for (Case c : {Case{R"({"type": "VehicleCar", "maxSpeed": 0})", "maxSpeed must be above 0"},
                   Case{R"({"type": "VehicleCar", "brakeTorque": -1})", "brakeTorque must not be negative"},
                   Case{R"({"type": "VehicleCar", "clutchInertia": -0.1})", "clutchInertia must not be negative"},
                   Case{R"({"type": "VehicleCar", "maxSteerAngle": 90})", "maxSteerAngle"},
                   Case{R"({"type": "VehicleCar", "enginePower": -5})", "enginePower must not be negative"},
                   Case{R"({"type": "VehicleCar", "maxLateralAcceleration": -1})", "maxLateralAcceleration"},
                   Case{R"({"type": "VehicleAiDriver", "reachRadius": 0})", "reachRadius must be above 0"},
                   Case{R"({"type": "VehicleAiDriver", "waypoints": ["Nowhere"]})", "Nowhere"},
                   Case{R"({"type": "ChaseCamera", "followSharpness": -1})", "followSharpness"},
                   Case{R"({"type": "WheelVisual", "radius": 0})", "radius must be above 0"},
                   Case{R"({"type": "WheelVisual", "steerSharpness": -2})", "steerSharpness"}}) {
        TempDir dir;
        Engine engine(
            WithScene(dir, std::string(R"({"objects": [{"name": "Bad", "components": [)") + c.component + "]}]}"));
        // The capture must be in place before LoadScene, so that errors from the call itself and
        // from the step after it are both caught.
        LogCapture log;
        SceneManager::LoadScene("city");
        engine.Step();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.wanted)) << c.component;
        EXPECT_TRUE(log.Contains("city.json")) << c.component;
        // Passes both when no scene became active and when one did without the object, so a bad
        // component must not leave a half-built "Bad" behind.
        EXPECT_EQ(SceneManager::GetActiveScene() ? SceneManager::GetActiveScene()->Find("Bad") : nullptr, nullptr)
            << c.component;
    }
}

}  // namespace
}  // namespace cd::test
