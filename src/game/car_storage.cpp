#include "game/car_storage.h"

namespace Game {

Car& CarStorage::operator[](int id) {
    if (Car* car = internalDict.Find(id)) return *car;
    internalDict.Set(id, Car(id));
    return internalDict[id];
}

int CarStorage::CurrentUnlockedCarsCount() const {
    int count = 0;
    for (auto& entry : internalDict)
        if (entry.value && entry.value->IsAvailable()) ++count;
    return count;
}

void CarStorage::OnAfterDeserialize() {
    for (auto& entry : internalDict) {
        if (!entry.value) {
            Car car;
            car.id = entry.key;
            internalDict.Set(entry.key, car);
        } else {
            entry.value->id = entry.key;
        }
    }
}

}  // namespace Game
