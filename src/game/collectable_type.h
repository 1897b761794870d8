#pragma once

#include <vector>

namespace Game {

class City;
class CityStorage;

// The kinds of collectable. Each kind has its own id sequence and its own flag list in the city.
enum class CollectableType {
    Map = 0,
    Car = 1,
    Cam = 2,
    Money = 3,
};

// The kind's flag list in the city (made at the configured count when missing) and the kind's
// collection total in the storage.
std::vector<bool>& CollectedFlags(City& city, CollectableType type);
void AddToTotal(CityStorage& storage, CollectableType type, int delta);

const char* ToString(CollectableType type);

}  // namespace Game
