/*
 * Compares what the profile holds with what the configurations offer and writes the results as
 * texts. The offered side is summed afresh on each call, the held side comes from the profile's
 * storages.
 */
#include "game/profile_data_list.h"

#include <fmt/format.h>

#include <cstdint>

#include "configs/car_data.h"
#include "configs/city_data.h"
#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "platform/device/culture.h"
#include "utils/configs/config_loader.h"

namespace Game {

CD_REGISTER_COMPONENT(ProfileDataList);

namespace {

void Show(const cd::Ref<cd::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}

// With English grouping, 1200 held of 3500 gives "1,200/3,500".
std::string HeldOf(std::int64_t held, std::int64_t offered) {
    const cd::Culture& culture = cd::Culture::Current();
    return culture.Format(held, "N0") + "/" + culture.Format(offered, "N0");
}

}  // namespace

void ProfileDataList::UpdateInfo() {
    // Summed wide: the configured counts are 32-bit each.
    std::int64_t cams = 0, maps = 0, parts = 0;
    // Runs over the configured cities, not the profile's records, so a city the player has never
    // entered still counts towards what is offered.
    for (auto& city : Utils::Configs::ConfigLoader::LoadAll<Configs::CityData>()) {
        cams += city->CamsCount();
        maps += city->MapCollectables();
        parts += city->CarCollectables();
    }
    PlayerProfile& profile = GameData::CurrentProfile();
    Game::CityStorage& storage = profile.CityStorage();
    Show(camsCollected, HeldOf(storage.TotalCamCount(), cams));
    Show(mapsCollected, HeldOf(storage.TotalMapCount(), maps));
    Show(carsCollected, HeldOf(storage.TotalCarCount(), parts));
    // The number of car configurations is the total.
    Show(carsUnlocked, fmt::format("{}/{}", profile.CarStorage().CurrentUnlockedCarsCount(),
                                   Utils::Configs::ConfigLoader::LoadAll<Configs::CarData>().size()));
}

}  // namespace Game
