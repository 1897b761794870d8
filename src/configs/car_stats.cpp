/*
 * Finds a car's statistics by going through the loaded CarStats in order and matching carId.
 */
#include "configs/car_stats.h"

#include "utils/configs/config_loader.h"

namespace Configs {

CD_REGISTER_CONFIG(CarStats);

std::shared_ptr<const CarStats> CarStats::Load(int id) {
    for (auto& stats : Utils::Configs::ConfigLoader::LoadAll<CarStats>())
        if (stats->carId == id) return stats;
    return nullptr;
}

}  // namespace Configs
