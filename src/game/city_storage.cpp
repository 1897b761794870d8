/*
 * Keeps the city records and the collection totals, which are stored separately: changing a city's
 * flags leaves the totals alone, so callers update both.
 */
#include "game/city_storage.h"

#include "utils/saturating_add.h"

namespace Game {

City& CityStorage::operator[](int id) {
    if (City* city = internalDict.Find(id)) return *city;
    internalDict.Set(id, City(id));
    return internalDict[id];
}

// The delta may be negative. With a total of 5, adding -8 gives 0 rather than -3.
void CityStorage::AddTotalCamCount(std::int64_t delta) {
    totalCamCollected = Utils::SaturatingAddCount(totalCamCollected, delta);
}
void CityStorage::AddTotalMapCount(std::int64_t delta) {
    totalMapCollected = Utils::SaturatingAddCount(totalMapCollected, delta);
}
void CityStorage::AddTotalCarCount(std::int64_t delta) {
    totalCarCollected = Utils::SaturatingAddCount(totalCarCollected, delta);
}
void CityStorage::AddTotalMoneyCount(std::int64_t delta) {
    totalMoneyCollected = Utils::SaturatingAddCount(totalMoneyCollected, delta);
}

int CityStorage::CurrentUnlockedCitiesCount() const {
    int count = 0;
    // A city unlocked through its timer counts while that timer is active, so the result can fall
    // without a change to the records.
    for (auto& entry : internalDict)
        if (entry.value && entry.value->IsAvailable()) ++count;
    return count;
}

void CityStorage::OnAfterDeserialize() {
    for (auto& entry : internalDict) {
        // City(id) reads no configuration, so filling a gap here cannot fail on a broken asset.
        if (!entry.value)
            internalDict.Set(entry.key, City(entry.key));
        else
            entry.value->id = entry.key;
    }
}

}  // namespace Game
