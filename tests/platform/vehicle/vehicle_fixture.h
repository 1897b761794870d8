#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_car.h"

namespace cd::test {

// One physics step of 0.02 s per frame, so frames count fixed steps.
inline EngineOptions OneStepPerFrame() {
    EngineOptions o;
    o.frameStep = 0.02;
    return o;
}
inline constexpr int kFramesPerSecond = 50;

// A car of 1200 kg with a 1.8 x 1.4 x 4.2 body standing on whatever is below `at`.
inline VehicleCar* MakeCar(const glm::vec3& at = glm::vec3(0.0f), const std::string& name = "Car") {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<Rigidbody>()->SetMass(1200.0f);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({1.8f, 1.4f, 4.2f});
    box->SetCenter({0.0f, 0.7f, 0.0f});
    return go->AddComponent<VehicleCar>();
}

inline BoxCollider* MakeWall(const glm::vec3& at, const glm::vec3& size, const std::string& name = "Wall") {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    return box;
}

class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

}  // namespace cd::test
