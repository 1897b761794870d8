#pragma once

// The scaled city of the benchmarks: collectables with their trigger volumes, speed cameras with
// their waiting pursuers, moving props, AI traffic on a loop of road nodes and the player's car
// driving a loop through the pick-ups. "scale" multiplies every count (2,000 collectables, 100
// cameras, 200 movers and 50 traffic cars at scale 1) and the city's area with it, so the density
// stays the same.
#include <cmath>
#include <string>
#include <vector>

#include "game/collectable_money_object.h"
#include "game/container_collectable_trigger.h"
#include "game/game_data.h"
#include "game/map_fragment.h"
#include "game/player.h"
#include "game/speed_cam.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/animator.h"
#include "platform/traffic/road_node.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "props/move_position.h"
#include "props/rotate_game_obj.h"
#include "props/tween_rotation.h"

namespace cd::bench {

constexpr int kCollectables = 2000;  // at scale 1: 500 fragments, 500 containers, 1,000 money
constexpr int kCameras = 100;
constexpr int kMovers = 200;
constexpr int kTraffic = 50;
constexpr float kSpacing = 20.0f;  // m between pick-ups on the grid

inline GameObject* Trigger(const std::string& name, glm::vec3 at, glm::vec3 size) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    return go;
}

inline GameObject* CarBody(const std::string& name, glm::vec3 at, GameObject* parent = nullptr) {
    GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
    go->SetActive(false);
    go->transform()->SetPosition(at);
    go->AddComponent<Rigidbody>()->SetMass(1200);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({1.8f, 1.4f, 4.2f});
    box->SetCenter({0, 0.7f, 0});
    go->AddComponent<VehicleCar>();
    return go;
}

// Points of a square loop of the given half size around the centre, on the road-node layer.
inline std::vector<GameObject*> Loop(glm::vec3 centre, float half, int points, const std::string& name) {
    std::vector<GameObject*> out;
    for (int i = 0; i < points; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        GameObject* node = GameObject::Create(name + std::to_string(i));
        node->SetLayer(RoadNode::kLayer);
        node->transform()->SetPosition(centre + glm::vec3(std::cos(a), 0, std::sin(a)) * half);
        node->AddComponent<SphereCollider>()->SetIsTrigger(true);
        node->AddComponent<RoadNode>();
        out.push_back(node);
    }
    return out;
}

struct City {
    int collectables;
    float side;  // m
    std::vector<GameObject*> pickUps;
    GameObject* player = nullptr;
};

// Builds the city into the running engine's active scene.
inline City Build(int scale) {
    const int collectables = kCollectables * scale;
    const int cameras = kCameras * scale;
    // Flags for every object of every kind, as the city's configuration would count them.
    Game::City& city = Game::GameData::CurrentProfile().CurrentCity();
    city.MapCollectedArr().assign(static_cast<size_t>(collectables / 4), false);
    city.CarCollectedArr().assign(static_cast<size_t>(collectables / 4), false);
    city.MoneyCollectedArr().assign(static_cast<size_t>(collectables / 2), false);
    city.CamsCollectedArr().assign(static_cast<size_t>(cameras), false);

    const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(collectables))));
    const float side = static_cast<float>(perRow) * kSpacing;
    std::vector<GameObject*> pickUps;
    for (int i = 0; i < collectables; ++i) {
        glm::vec3 at(static_cast<float>(i % perRow) * kSpacing, 0, static_cast<float>(i / perRow) * kSpacing);
        GameObject* go = Trigger("Pick-up", at, {3, 3, 3});
        switch (i % 4) {
            case 0:
                go->AddComponent<Game::MapFragment>();
                break;
            case 1:
                go->AddComponent<Game::ContainerCollectableTrigger>();
                break;
            default:
                go->AddComponent<Game::CollectableMoneyObject>();
                break;
        }
        go->SetActive(true);
        pickUps.push_back(go);
    }
    for (int i = 0; i < cameras; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(cameras);
        glm::vec3 at(t * side, 0, side * 0.5f + kSpacing * 0.5f);
        GameObject* go = Trigger("SpeedCam", at, {14, 4, 2});
        auto* cam = go->AddComponent<Game::SpeedCam>();
        cam->speed = 60;
        cam->anim = go->AddComponent<Animator>();
        GameObject* pursuer = CarBody("Pursuer", at + glm::vec3(0, 0, 8), go);
        pursuer->AddComponent<VehicleAiDriver>();
        pursuer->SetActive(true);
        go->SetActive(true);
    }
    for (int i = 0; i < kMovers * scale; ++i) {
        glm::vec3 at(static_cast<float>(i % perRow) * kSpacing + kSpacing * 0.5f, 2,
                     static_cast<float>(i / perRow % perRow) * kSpacing + kSpacing * 0.5f);
        GameObject* go = GameObject::Create("Mover");
        go->SetActive(false);
        go->transform()->SetPosition(at);
        switch (i % 3) {
            case 0:
                go->AddComponent<MovePosition>()->PosDelta = {0, 1, 0};
                break;
            case 1:
                go->AddComponent<RotateGameObj>()->m_EulerAngleVelocity = {0, 90, 0};
                break;
            default: {
                go->AddComponent<Rigidbody>();
                go->AddComponent<BoxCollider>()->SetSize({4, 0.3f, 0.3f});
                go->AddComponent<TweenRotation>()->FinishRotation = {0, 0, 80};
            }
        }
        go->SetActive(true);
    }
    // Traffic circles the city on one loop of road nodes, spread out along it.
    std::vector<GameObject*> road = Loop({side / 2, 0, side / 2}, side * 0.45f, 40 * scale, "Node");
    for (int i = 0; i < kTraffic * scale; ++i) {
        size_t at = static_cast<size_t>(i) * road.size() / static_cast<size_t>(kTraffic * scale);
        GameObject* car = CarBody("Traffic", road[at]->transform()->position());
        auto* driver = car->AddComponent<VehicleAiDriver>();
        car->SetActive(true);
        driver->SetWaypoints(road, at + 1);
    }
    // The player drives a smaller loop that runs through pick-ups.
    std::vector<GameObject*> route = Loop({side / 2, 0, side / 2}, side * 0.25f, 24, "Route");
    GameObject* player = CarBody("Player", route[0]->transform()->position());
    player->AddComponent<Game::Player>();
    auto* pilot = player->AddComponent<VehicleAiDriver>();
    pilot->cruiseSpeed = 80;
    player->SetActive(true);
    pilot->SetWaypoints(route, 1);
    VehicleRegistry::RegisterPlayerVehicle(player->GetComponent<VehicleCar>());
    return {collectables, side, std::move(pickUps), player};
}

}  // namespace cd::bench
