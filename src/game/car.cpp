/*
 * Answers availability and colour from the record first and falls back to the car's CarData, which
 * is looked up by id on each such call.
 */
#include "game/car.h"

#include "platform/core/log.h"
#include "utils/configs/config_loader.h"

namespace Game {

// A load that throws leaves this constructor too; NewColorId turns the same failure into -1.
Car::Car(int id) : id(id), colorId(-1) {
    if (auto data = CarData()) colorId = data->DefaultColorId();
}

int Car::NewColorId(int id) {
    try {
        if (auto data = Utils::Configs::ConfigLoader::Load<Configs::CarData>(id)) return data->DefaultColorId();
    } catch (const std::exception& e) {
        cd::Log::Warningf("car {}: its colour stays unset, the configuration cannot be read: {}", id, e.what());
    }
    return -1;
}

std::shared_ptr<const Configs::CarData> Car::CarData() const {
    return Utils::Configs::ConfigLoader::Load<Configs::CarData>(id);
}

bool Car::IsAvailable() const {
    if (isAvailable) return true;
    if (rewardsTimer.IsActive()) return true;
    auto data = CarData();
    return data && data->IsAwailableFromStart();
}

int Car::ColorId() const {
    // 0 is a stored colour like 3 or 7; both negative markers, -1 and kColorNotRead, go on to the
    // default.
    if (colorId >= 0) return colorId;
    auto data = CarData();
    return data ? data->DefaultColorId() : 0;
}

}  // namespace Game
