/*
 * Scales the vehicle's values by the current car's upgrade levels when the car starts. Level 2
 * gives 1 + 2 * 0.095 = 1.19.
 */
#include "game/player.h"

#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/vehicle/vehicle_car.h"

namespace Game {

Player::~Player() = default;

void Player::Start() {
    auto* vehicle = GetComponent<cd::VehicleCar>();
    if (!vehicle) return;
    const Car& car = GameData::CurrentProfile().CurrentCar();
    auto factor = [](int level) { return 1.0f + static_cast<float>(level) * kStepPerLevel; };
    vehicle->maxSpeed *= factor(car.EngineLevel());
    vehicle->maxEngineTorque *= factor(car.GearsLevel());
    vehicle->brakeTorque *= factor(car.SuspensionLevel());
    // Falls as the level rises, unlike the others: level 2 leaves 0.81 of the inertia.
    vehicle->clutchInertia *= 1.0f - static_cast<float>(car.SuspensionLevel()) * kStepPerLevel;
}

CD_REGISTER_COMPONENT(Player);

}  // namespace Game
