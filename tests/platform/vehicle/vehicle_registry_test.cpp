/*
 * Checks how the static vehicle registry hands player input to the one registered car, reads it
 * back as magnitudes, and picks the main camera. Each test constructs an Engine before it creates
 * objects, since cars and cameras live in the running engine. The registered vehicle is state
 * shared by the whole process, so the tests also cover its end: the car destroyed, or the engine
 * gone.
 */
#include "platform/vehicle/vehicle_registry.h"

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/vehicle/chase_camera.h"
#include "vehicle_fixture.h"

namespace cd::test {
namespace {

using VehicleRegistryTest = VehicleTest;

TEST_F(VehicleRegistryTest, ReportsTheActiveVehiclesInputAsAbsoluteValues) {
    Engine engine(OneStepPerFrame());
    EXPECT_EQ(VehicleRegistry::ActivePlayerVehicle(), nullptr);
    VehicleRegistry::SetPlayerInput({1.0f, 1.0f, 1.0f});  // nobody to take it: nothing happens
    EXPECT_EQ(VehicleRegistry::ThrottleInput(), 0.0f);

    VehicleCar* other = MakeCar({10, 0, 0}, "Other");
    VehicleCar* car = MakeCar();
    VehicleRegistry::RegisterPlayerVehicle(car);
    EXPECT_EQ(VehicleRegistry::ActivePlayerVehicle(), car);
    VehicleRegistry::SetPlayerInput({-0.75f, 0.5f, -0.25f});
    EXPECT_EQ(car->input().throttle, -0.75f);
    EXPECT_EQ(other->input().throttle, 0.0f);
    EXPECT_EQ(VehicleRegistry::ThrottleInput(), 0.75f);
    EXPECT_EQ(VehicleRegistry::BrakeInput(), 0.5f);
    EXPECT_EQ(VehicleRegistry::SteerInput(), 0.25f);
    // The player presses the pedals of a car out of control: the input still reads as pressed.
    car->SetCanControl(false);
    EXPECT_EQ(VehicleRegistry::ThrottleInput(), 0.75f);

    // Registering a second car replaces the first. The throttle then reads 0 because it comes from
    // `other`, which never received input, and not from the 0.75 still held by `car`.
    VehicleRegistry::RegisterPlayerVehicle(other);
    EXPECT_EQ(VehicleRegistry::ThrottleInput(), 0.0f);
    Destroy(other->gameObject());
    engine.Step();
    EXPECT_EQ(VehicleRegistry::ActivePlayerVehicle(), nullptr);
    EXPECT_EQ(VehicleRegistry::BrakeInput(), 0.0f);
}

TEST_F(VehicleRegistryTest, TheRegistrationEndsWithTheRun) {
    {
        // The inner scope destroys the first engine before the second is built, so a registration
        // that outlived its run would show up below as a non-null pointer.
        Engine engine(OneStepPerFrame());
        VehicleRegistry::RegisterPlayerVehicle(MakeCar());
        ASSERT_NE(VehicleRegistry::ActivePlayerVehicle(), nullptr);
    }
    Engine engine(OneStepPerFrame());
    // The second run has a car too, but it isn't registered: creating a car must not make it the
    // player's.
    MakeCar();
    EXPECT_EQ(VehicleRegistry::ActivePlayerVehicle(), nullptr);
}

TEST_F(VehicleRegistryTest, TheMainCameraIsTheChaseCamerasOwnOrElseTheTaggedOne) {
    Engine engine(OneStepPerFrame());
    GameObject* tagged = GameObject::Create("Main");
    tagged->SetTag(Camera::kMainCameraTag);
    auto* mainCam = tagged->AddComponent<Camera>();
    EXPECT_EQ(VehicleRegistry::ActivePlayerCamera(), nullptr);
    EXPECT_EQ(VehicleRegistry::ActiveMainCamera(), mainCam);
    GameObject* chaseObject = GameObject::Create("Chase");
    auto* chaseCam = chaseObject->AddComponent<Camera>();
    auto* chase = chaseObject->AddComponent<ChaseCamera>();
    EXPECT_EQ(VehicleRegistry::ActivePlayerCamera(), chase);
    EXPECT_EQ(VehicleRegistry::ActiveMainCamera(), chaseCam);
}

}  // namespace
}  // namespace cd::test
