/*
 * Maps a collectable kind to its flag list in a city, its total in the storage and its name, so
 * that collectables can share one code path. A new kind needs a case in each of the three
 * switches.
 */
#include "game/collectable_type.h"

#include <stdexcept>

#include "game/city.h"
#include "game/city_storage.h"

namespace Game {

// Returns the city's own list, not a copy, so writing through it changes the profile.
std::vector<bool>& CollectedFlags(City& city, CollectableType type) {
    switch (type) {
        case CollectableType::Map:
            return city.MapCollectedArr();
        case CollectableType::Car:
            return city.CarCollectedArr();
        case CollectableType::Cam:
            return city.CamsCollectedArr();
        case CollectableType::Money:
            return city.MoneyCollectedArr();
    }
    // Reached by a value outside the enumerators, such as a cast 4.
    throw std::invalid_argument("no collectable type " + std::to_string(static_cast<int>(type)));
}

void AddToTotal(CityStorage& storage, CollectableType type, int delta) {
    switch (type) {
        case CollectableType::Map:
            return storage.AddTotalMapCount(delta);
        case CollectableType::Car:
            return storage.AddTotalCarCount(delta);
        case CollectableType::Cam:
            return storage.AddTotalCamCount(delta);
        case CollectableType::Money:
            return storage.AddTotalMoneyCount(delta);
    }
    throw std::invalid_argument("no collectable type " + std::to_string(static_cast<int>(type)));
}

// Gives "?" for an unknown kind instead of throwing, which suits its use inside error messages.
const char* ToString(CollectableType type) {
    switch (type) {
        case CollectableType::Map:
            return "Map";
        case CollectableType::Car:
            return "Car";
        case CollectableType::Cam:
            return "Cam";
        case CollectableType::Money:
            return "Money";
    }
    return "?";
}

}  // namespace Game
