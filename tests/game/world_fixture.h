#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/game_data.h"
#include "localization/localizator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/device/culture.h"
#include "platform/io/preferences.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/canvas.h"
#include "platform/vehicle/vehicle_car.h"
#include "scene_flow/scene_loader.h"
#include "ui/windows/loading.h"

namespace cd::test {

// A run on the game's own resources (city 0 counts 40 map fragments, 30 containers, 60 money
// pick-ups and 12 cameras), one physics step per frame, an empty preferences store, English.
class WorldTest : public ::testing::Test {
protected:
    static EngineOptions Options() {
        EngineOptions o;
        o.frameStep = 0.02;
        return o;
    }

    void SetUp() override {
        Log::SetConsoleEnabled(false);
        Culture::SetCurrent(Culture::EnglishUnitedStates());
        Localization::Localizator::SetLanguage(SystemLanguage::English);
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // A 4-unit trigger cube at the position carrying a T.
    template <class T>
    T* Place(const std::string& name, glm::vec3 at = {0, 1, 0}, GameObject* parent = nullptr) {
        GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({4, 4, 4});
        box->SetIsTrigger(true);
        return go->AddComponent<T>();
    }

    // A kinematic car body (so only the test moves it) with a VehicleCar; `Marker` is added when
    // given (Game::Player for the player's car).
    template <class Marker = void>
    GameObject* Car(glm::vec3 at = {0, 1, -10}) {
        GameObject* go = GameObject::Create("Car");
        go->transform()->SetPosition(at);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        rb->SetUseGravity(false);
        go->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4});
        go->AddComponent<VehicleCar>();
        if constexpr (!std::is_void_v<Marker>) go->AddComponent<Marker>();
        return go;
    }

    // Sweeps the car to the point in the next physics step, moving at `kmh` as the car reports it.
    void DriveTo(GameObject* car, glm::vec3 to, float kmh = 50.0f) {
        auto* rb = car->GetComponent<Rigidbody>();
        glm::vec3 along = to - car->transform()->position();
        along.y = 0;
        rb->SetVelocity(glm::normalize(along) * (kmh / 3.6f));
        rb->MovePosition(to);
        engine.Step();
    }

    // The surviving boot object as a city scene finds it: the loader (not started, as it would boot
    // the game) with its loading window.
    static GameObject* SurvivingBoot(UI::Windows::Loading*& loading) {
        GameObject* boot = GameObject::Create("Boot");
        GameObject* window = GameObject::Create("LoadingWindow", boot);
        loading = window->AddComponent<UI::Windows::Loading>();
        loading->_canvas = window->AddComponent<Canvas>();
        auto* loader = boot->AddComponent<Game::SceneLoader>();
        loader->SetEnabled(false);
        loader->loadingWindow = loading;
        return boot;
    }

    static Game::PlayerProfile& Profile() { return Game::GameData::CurrentProfile(); }
    static std::string Stored() { return Preferences::GetString("Profile"); }

    Engine engine{Options()};
};

}  // namespace cd::test
