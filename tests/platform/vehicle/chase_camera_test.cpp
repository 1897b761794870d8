/*
 * Drives ChaseCamera through whole engine frames and checks where it stands, what it looks at and
 * how wide it sees. Unless speed or an obstacle changes it, its place is 6 behind and 2.5 above
 * the target, looking at a point 1 above the target's origin. Where followSharpness is set to zero
 * the camera reaches its place within one step, so positions compare directly; the tests with a
 * driven car leave smoothing on, start from SnapToTarget and run for seconds of frames.
 */
#include "platform/vehicle/chase_camera.h"

#include <gtest/gtest.h>

#include "platform/core/scene_file.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "vehicle_fixture.h"

namespace cd::test {
namespace {

using ChaseCameraTest = VehicleTest;

// The Camera goes on first, so it is already on the object when the ChaseCamera is added.
ChaseCamera* MakeCamera(const std::string& name = "Cam") {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<Camera>();
    return go->AddComponent<ChaseCamera>();
}

// A dot product above 0.9999 allows an error of about 0.8 degrees. The point must differ from the
// camera's position, or the normalize has no direction to work with.
void ExpectLooksAt(const ChaseCamera* cam, const glm::vec3& point) {
    glm::vec3 to = glm::normalize(point - cam->transform()->position());
    EXPECT_GT(glm::dot(cam->transform()->forward(), to), 0.9999f);
}

TEST_F(ChaseCameraTest, SitsBehindAndAboveItsTargetAndTurnsWithIt) {
    Engine engine(OneStepPerFrame());
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({10, 0, 5});
    ChaseCamera* cam = MakeCamera();
    // Zero turns the smoothing off, not the following.
    cam->followSharpness = 0.0f;
    cam->SetTarget(target->transform());
    engine.Step();
    // Target (10, 0, 5) plus (0, 2.5, -6) gives (10, 2.5, -1).
    EXPECT_NEAR(glm::distance(cam->transform()->position(), glm::vec3(10, 2.5f, -1)), 0.0f, 1e-4f);
    ExpectLooksAt(cam, {10, 1, 5});

    // Facing +X now: behind is toward -X. Moved in Update, followed in the same frame's late step.
    target->transform()->SetEulerAngles({0, 90, 0});
    target->transform()->SetPosition({20, 0, 5});
    engine.Step();
    // After the quarter turn the 6 units come off x instead of z: 20 - 6 = 14, while z stays 5.
    EXPECT_NEAR(glm::distance(cam->transform()->position(), glm::vec3(14, 2.5f, 5)), 0.0f, 1e-4f);
    ExpectLooksAt(cam, {20, 1, 5});
}

TEST_F(ChaseCameraTest, ASmoothCameraLagsThenCatchesUpAndStandsStillWhilePaused) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    ChaseCamera* cam = MakeCamera();
    cam->SetTarget(car->transform());
    cam->SnapToTarget();
    EXPECT_NEAR(glm::distance(cam->transform()->position(), glm::vec3(0, 2.5f, -6)), 0.0f, 1e-4f);
    car->SetInput({1.0f, 0.0f, 0.0f});
    engine.RunFrames(2 * kFramesPerSecond);
    // Holds only while the car faces +Z, which is why it is driven without steering.
    glm::vec3 place = car->transform()->position() + glm::vec3(0, 2.5f, -6);
    float lag = glm::distance(cam->transform()->position(), place);
    EXPECT_GT(lag, 0.5f) << "a moving target is followed, not held";
    // The distance contains the extra pull-back at speed as well as the smoothing lag, hence the
    // wide range.
    EXPECT_LT(lag, 5.0f);
    car->SetInput({0.0f, 1.0f, 0.0f});
    engine.RunFrames(5 * kFramesPerSecond);
    place = car->transform()->position() + glm::vec3(0, 2.5f, -6);
    EXPECT_LT(glm::distance(cam->transform()->position(), place), 0.01f);

    Time::SetTimeScale(0.0f);
    glm::vec3 frozen = cam->transform()->position();
    // The target jumps 50 units while time stands still; a camera that did not follow game time
    // would start after it, and the exact comparison below would show it.
    car->transform()->SetPosition({50, 0, 0});
    engine.RunFrames(10);
    EXPECT_EQ(cam->transform()->position(), frozen);
}

// Fast, the camera stands further back and sees wider; at rest again it comes back to its place.
TEST_F(ChaseCameraTest, SpeedPullsTheCameraBackAndWidensItsViewUntilTheCarSlowsAgain) {
    Engine engine(OneStepPerFrame());
    VehicleCar* car = MakeCar();
    ChaseCamera* cam = MakeCamera();
    // Set before the camera gets its target; 60 is the base that the widening is added to and must
    // return to.
    cam->camera()->SetFieldOfView(60.0f);
    cam->SetTarget(car->transform());
    cam->SnapToTarget();
    auto behind = [&] {
        glm::vec3 d = car->transform()->position() - cam->transform()->position();
        // Horizontal distance only, so the height of 2.5 does not enter and the result compares
        // with 6.
        return glm::length(glm::vec2(d.x, d.z));
    };
    EXPECT_NEAR(behind(), 6.0f, 1e-3f);
    EXPECT_FLOAT_EQ(cam->camera()->fieldOfView(), 60.0f);
    car->SetInput({1.0f, 0.0f, 0.0f});
    engine.RunFrames(6 * kFramesPerSecond);
    float share = std::min(car->speed() / cam->fullSpeed, 1.0f);
    // With a tiny share the lower bounds below would sit almost at the resting values and prove
    // little.
    ASSERT_GT(share, 0.3f) << car->speed();
    // Half of the full effect is enough, as smoothing may still be catching up: at a share of 0.5,
    // a quarter of speedPullBack.
    EXPECT_GT(behind(), 6.0f + cam->speedPullBack * share * 0.5f);
    EXPECT_GT(cam->camera()->fieldOfView(), 60.0f + cam->speedWidening * share * 0.5f);
    // The widening has a ceiling, however fast the car goes; the small term covers float rounding.
    EXPECT_LE(cam->camera()->fieldOfView(), 60.0f + cam->speedWidening + 1e-3f);
    car->SetInput({0.0f, 1.0f, 0.0f});
    // Long enough for the car to stop and then for the smoothed distance and view to settle.
    engine.RunFrames(10 * kFramesPerSecond);
    ASSERT_LT(car->speed(), 1.0f);
    EXPECT_NEAR(behind(), 6.0f, 0.1f);
    EXPECT_NEAR(cam->camera()->fieldOfView(), 60.0f, 0.2f);
}

// A wall between the car and the camera's place: the camera stands in front of it, not in it or
// behind it; a trigger volume or a loose body there does not move it.
TEST_F(ChaseCameraTest, ASolidBetweenTheCarAndTheCameraPullsTheCameraInFrontOfIt) {
    Engine engine(OneStepPerFrame());
    GameObject* target = GameObject::Create("Target");
    ChaseCamera* cam = MakeCamera();
    cam->followSharpness = 0.0f;
    cam->SetTarget(target->transform());
    // Each box spans y from 0 to 4 and half a unit either side of z, so it cuts the line from the
    // look point at height 1 to the camera's place at 2.5.
    auto wall = [&](const char* name, float z) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition({0, 2, z});
        go->AddComponent<BoxCollider>()->SetSize({20, 4, 1});
        return go;
    };
    // Beside the line of sight, nothing moves.
    GameObject* trigger = wall("Trigger", -3);
    trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* loose = wall("Loose", -4);
    // Without gravity the body keeps its height and stays across the line during the step.
    loose->AddComponent<Rigidbody>()->SetUseGravity(false);
    engine.Step();
    EXPECT_NEAR(cam->transform()->position().z, -6.0f, 1e-3f);
    GameObject* solid = wall("Wall", -4);  // its near face at z = -3.5
    engine.Step();
    float z = cam->transform()->position().z;
    EXPECT_GT(z, -3.5f) << "in front of the wall";
    // The upper limit catches a camera that jumps right up to the target instead of stopping near
    // the wall.
    EXPECT_LT(z, -3.5f + cam->clearance + 0.5f) << "as far back as it can";
    ExpectLooksAt(cam, {0, 1, 0});
    Destroy(solid);
    engine.Step();
    // A second step is needed: the wall goes at the end of the first frame, after the camera has
    // already been placed, so only the next frame finds the way clear.
    engine.Step();
    EXPECT_NEAR(cam->transform()->position().z, -6.0f, 1e-3f);
}

TEST_F(ChaseCameraTest, WithoutATargetItStaysPutAndADestroyedTargetIsGone) {
    Engine engine(OneStepPerFrame());
    ChaseCamera* cam = MakeCamera();
    cam->transform()->SetPosition({1, 2, 3});
    engine.Step();
    EXPECT_EQ(cam->transform()->position(), glm::vec3(1, 2, 3));
    GameObject* target = GameObject::Create("Target");
    cam->SetTarget(target->transform());
    Destroy(target);  // at the end of the frame, after this frame's follow
    engine.Step();
    EXPECT_EQ(cam->target(), nullptr);
    // Read after the step, since the camera may still have followed the target during that frame.
    glm::vec3 left = cam->transform()->position();
    engine.RunFrames(2);
    EXPECT_EQ(cam->transform()->position(), left);
}

TEST_F(ChaseCameraTest, TheActiveCameraIsTheOneEnabledLastOrElseAnyActiveOne) {
    Engine engine(OneStepPerFrame());
    EXPECT_EQ(ChaseCamera::Active(), nullptr);
    ChaseCamera* a = MakeCamera("A");
    ChaseCamera* b = MakeCamera("B");
    EXPECT_EQ(ChaseCamera::Active(), b);
    b->SetEnabled(false);
    // With the latest one disabled, the choice falls back to the camera that is still active.
    EXPECT_EQ(ChaseCamera::Active(), a);
    b->SetEnabled(true);
    EXPECT_EQ(ChaseCamera::Active(), b);
    // Its component stays enabled; the inactive object alone must rule it out, leaving no
    // candidate once B is destroyed.
    a->gameObject()->SetActive(false);
    Destroy(b->gameObject());
    engine.Step();
    EXPECT_EQ(ChaseCamera::Active(), nullptr);
}

TEST_F(ChaseCameraTest, TheCameraTemplateIsTheMainCamera) {
    Engine engine(OneStepPerFrame());
    GameObject* go = Templates::Instantiate("chase_camera");
    // Stops here because without the component the next check could pass by comparing null with
    // null.
    ASSERT_NE(go->GetComponent<ChaseCamera>(), nullptr);
    EXPECT_EQ(ChaseCamera::Active(), go->GetComponent<ChaseCamera>());
    EXPECT_EQ(Camera::main(), go->GetComponent<Camera>());
}

}  // namespace
}  // namespace cd::test
