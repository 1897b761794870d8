/*
 * Turns the current profile's car id into a driveable car in the scene. Start subscribes the
 * traffic spawners to Inited, then Spawn goes from the id to the CarData and on to the template it
 * links to. FinishSetUp runs afterwards whether or not Spawn succeeded, and its Inited is the
 * signal other components wait for.
 */
#include "game/car_spawner.h"

#include "assets/loader.h"
#include "configs/car_data.h"
#include "game/game_data.h"
#include "game/player.h"
#include "platform/core/component_registry.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scene_flow/scene_loader.h"
#include "scene_flow/session_data.h"
#include "utils/configs/config_loader.h"

namespace Game {

CarSpawner::~CarSpawner() = default;

void CarSpawner::Start() {
    // Set before the multiplayer check, so Instance is valid online too, where `spawned` stays
    // empty.
    Instance = this;
    if (SessionData::Instance && SessionData::Instance->Multiplayer) return;
    // The traffic kit cannot name the game's event; it fills the city once the car is there.
    for (auto* traffic : cd::SceneManager::FindObjectsOfType<cd::TrafficSpawner>(true)) traffic->ListenTo(Inited);
    try {
        Spawn();
    } catch (...) {
        // Without a car the player must still get the scene back from the loading window.
        StartCoroutine(FinishSetUp());
        // The coroutine is already started, so the error can travel on while the loading window
        // still closes after two seconds. Inited follows on this path as well, so a listener has
        // to allow for an empty `spawned`.
        throw;
    }
    StartCoroutine(FinishSetUp());
}

void CarSpawner::Spawn() {
    int carId = GameData::CurrentProfile().CurrentCarId();
    auto data = Utils::Configs::ConfigLoader::Load<Configs::CarData>(carId);
    if (!data) throw std::runtime_error("CarSpawner: there is no CarData with id " + std::to_string(carId));
    // The lambda holds carId by reference, so it has to run before Spawn returns.
    Assets::Loader::Load<cd::TemplateRef>(data->GameTemplateLink, [&](const cd::TemplateRef* asset) {
        if (!asset)
            throw std::runtime_error("CarSpawner: the game template link of car " + std::to_string(carId) +
                                     " names no template");
        cd::Transform* pose = transform();
        cd::GameObject* car = cd::Templates::Instantiate(asset->name, pose->position(), pose->rotation());
        // Stored before the VehicleCar check: a template without one is logged, yet its object
        // still counts as the spawned car and gets the camera and Player.
        spawned = car;
        if (auto* vehicle = car->GetComponent<cd::VehicleCar>()) {
            cd::VehicleRegistry::RegisterPlayerVehicle(vehicle);
            vehicle->SetCanControl(true);
        } else {
            cd::Log::Errorf("CarSpawner: the template '{}' has no VehicleCar", asset->name);
        }
        if (auto* camera = cd::VehicleRegistry::ActivePlayerCamera()) camera->SetTarget(car->transform());
        car->AddComponent<Player>();
    });
}

cd::Routine CarSpawner::FinishSetUp() {
    co_await cd::WaitForSeconds(kSetUpSeconds);
    SceneLoader::HideLoadingWindow();
    Inited.Invoke();
    // The delay keeps this object for one more second after Inited, about three seconds after
    // Start in all.
    cd::Destroy(gameObject(), 1.0f);
}

void CarSpawner::MoveCarAndCameraToTransform(cd::Transform* target) {
    // The pose is copied before anything moves, so car and camera get the same one even if the
    // target hangs under the car.
    glm::vec3 position = target->position();
    glm::quat rotation = target->rotation();
    if (spawned) spawned->transform()->SetPositionAndRotation(position, rotation);
    if (auto* camera = cd::VehicleRegistry::ActivePlayerCamera())
        camera->transform()->SetPositionAndRotation(position, rotation);
}

CD_REGISTER_COMPONENT(CarSpawner);

}  // namespace Game
