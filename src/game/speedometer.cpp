/*
 * Every LateUpdate turns the active vehicle's speed into a line and hands it to the widget found
 * in Awake.
 */
#include "game/speedometer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "localization/localizator.h"
#include "platform/core/component_registry.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"

namespace Game {

Speedometer::~Speedometer() = default;

std::string Speedometer::SpeedText(float kmh) {
    // NaN and infinity become 0, as lround has no usable result for them; the clamp then bounds
    // the rest, so -3 gives 0, 87.5 gives 88 and 12000 gives 9999.
    long rounded = std::isfinite(kmh) ? std::lround(std::clamp(kmh, 0.0f, 9999.0f)) : 0;
    return fmt::format("{} {}", rounded, Localization::Localizator::GetString(kUnitKey));
}

void Speedometer::Awake() {
    if (!text) text = GetComponent<cd::Text>();
}

void Speedometer::LateUpdate() {
    if (!text) return;
    cd::VehicleCar* car = cd::VehicleRegistry::ActivePlayerVehicle();
    std::string line = car ? SpeedText(car->speed()) : std::string();
    // Written only on a change: the line is read every frame by the picture.
    if (text->text() != line) text->SetText(std::move(line));
}

CD_REGISTER_COMPONENT(Speedometer);

}  // namespace Game
