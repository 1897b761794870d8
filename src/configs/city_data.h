#pragma once

#include <string>

#include "utils/configs/i_config.h"

namespace Configs {

// One city: its scene, what it costs, and how many collectables of each kind it holds (the
// lengths of the player's flag lists for it).
class CityData : public Utils::Configs::IConfig {
public:
    static constexpr const char* kKind = "CityData";

    int id = 0;
    std::string sceneName;
    bool availableFromStart = false;
    int mapCollectablesCost = 0;
    int rewardsCost = 0;
    int moneyCost = 0;
    std::string image;  // the sprite resource shown in the map's city details
    int camsCount = 0;
    int mapCollectables = 0;
    int carCollectables = 0;
    int moneyCollectables = 0;

    int Id() const override { return id; }
    const std::string& SceneName() const { return sceneName; }
    bool AvailableFromStart() const { return availableFromStart; }
    int MapCollectablesCost() const { return mapCollectablesCost; }
    int RewardsCost() const { return rewardsCost; }
    int MoneyCost() const { return moneyCost; }
    const std::string& Image() const { return image; }
    int CamsCount() const { return camsCount; }
    int MapCollectables() const { return mapCollectables; }
    int CarCollectables() const { return carCollectables; }
    int MoneyCollectables() const { return moneyCollectables; }

    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("sceneName", sceneName);
        v("availableFromStart", availableFromStart);
        v("mapCollectablesCost", mapCollectablesCost);
        v("rewardsCost", rewardsCost);
        v("moneyCost", moneyCost);
        v("image", image);
        v("camsCount", camsCount);
        v("mapCollectables", mapCollectables);
        v("carCollectables", carCollectables);
        v("moneyCollectables", moneyCollectables);
    }
};

}  // namespace Configs
