/*
 * Combines a city's saved progress with its CityData, loaded by id when needed. The four list
 * accessors share Flags, which sizes an empty list from the matching configured count, and the
 * four counters go through those accessors.
 */
#include "game/city.h"

#include <algorithm>

#include "utils/configs/config_loader.h"

namespace Game {

std::shared_ptr<const Configs::CityData> City::CityData() const {
    return Utils::Configs::ConfigLoader::Load<Configs::CityData>(id);
}

bool City::IsAvailable() const {
    if (isAvailable) return true;
    if (rewardsTimer.IsActive()) return true;
    auto data = CityData();
    return data && data->AvailableFromStart();
}

// The member pointer picks the count to use: with a configured 3, an empty list becomes three
// false flags, and a later call returns it unchanged. A negative count is raised to 0, as the cast
// to size_t would otherwise make it huge.
std::vector<bool>& City::Flags(std::vector<bool>& list, int (Configs::CityData::*count)() const) {
    if (!list.empty()) return list;
    if (auto data = CityData()) list.assign(static_cast<size_t>(std::max(0, ((*data).*count)())), false);
    return list;
}

std::vector<bool>& City::MapCollectedArr() { return Flags(mapCollected, &Configs::CityData::MapCollectables); }
std::vector<bool>& City::CamsCollectedArr() { return Flags(camsCollected, &Configs::CityData::CamsCount); }
std::vector<bool>& City::CarCollectedArr() { return Flags(carCollected, &Configs::CityData::CarCollectables); }
std::vector<bool>& City::MoneyCollectedArr() { return Flags(moneyCollected, &Configs::CityData::MoneyCollectables); }

namespace {
int CountSet(const std::vector<bool>& list) { return static_cast<int>(std::count(list.begin(), list.end(), true)); }
}  // namespace

// Not const, because counting goes through the accessor and may create the list.
int City::MapCollected() { return CountSet(MapCollectedArr()); }
int City::CamsCollected() { return CountSet(CamsCollectedArr()); }
int City::CarCollected() { return CountSet(CarCollectedArr()); }
int City::MoneyCollected() { return CountSet(MoneyCollectedArr()); }

}  // namespace Game
