#pragma once

#include <memory>
#include <vector>

#include "configs/city_data.h"
#include "platform/core/json_writer.h"
#include "utils/timer.h"

namespace Game {

// The player's progress in one city: bought or not, the rewarded-video unlock, and one collected
// flag per collectable, indexed by the collectable's id. Changing it raises nothing: whoever
// changes it calls GameData::Save() afterwards.
class City {
public:
    City() = default;
    explicit City(int id) : id(id) {}
    explicit City(const Configs::CityData& data) : City(data.Id()) {}

    int Id() const { return id; }
    // Looked up on every access; null when no asset has this id.
    std::shared_ptr<const Configs::CityData> CityData() const;

    // Bought, or unlocked by videos for now, or available from the start.
    bool IsAvailable() const;
    void SetIsAvailable(bool value) { isAvailable = value; }
    int RewardsWatched() const { return rewardsWatched; }
    void SetRewardsWatched(int value) { rewardsWatched = value; }
    Utils::Timer& RewardsTimer() { return rewardsTimer; }
    const Utils::Timer& RewardsTimer() const { return rewardsTimer; }

    // The flag lists. An empty list is made at the city's configured count when asked for; a
    // stored list with flags keeps its length even if the configuration has changed since.
    // Without a CityData the list stays empty.
    std::vector<bool>& MapCollectedArr();
    std::vector<bool>& CamsCollectedArr();
    std::vector<bool>& CarCollectedArr();
    std::vector<bool>& MoneyCollectedArr();
    // Number of set flags in each list (which may make the list).
    int MapCollected();
    int CamsCollected();
    int CarCollected();
    int MoneyCollected();

    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("isAvailable", isAvailable);
        v("rewardsWatched", rewardsWatched);
        v("rewardsTimer", rewardsTimer);
        v("mapCollected", mapCollected);
        v("camsCollected", camsCollected);
        v("carCollected", carCollected);
        v("moneyCollected", moneyCollected);
    }

private:
    friend class CityStorage;

    std::vector<bool>& Flags(std::vector<bool>& list, int (Configs::CityData::*count)() const);

    int id = 0;
    bool isAvailable = false;
    int rewardsWatched = 0;
    Utils::Timer rewardsTimer;
    std::vector<bool> mapCollected;
    std::vector<bool> camsCollected;
    std::vector<bool> carCollected;
    std::vector<bool> moneyCollected;
};

}  // namespace Game
