#include "game/car.h"

#include "utils/configs/config_loader.h"

namespace Game {

Car::Car(int id) : id(id) {
    if (auto data = CarData()) colorId = data->DefaultColorId();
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
    if (colorId >= 0) return colorId;
    auto data = CarData();
    return data ? data->DefaultColorId() : 0;
}

}  // namespace Game
