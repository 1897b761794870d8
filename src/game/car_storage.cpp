/*
 * Creates car records on demand and repairs them after reading, so that a record's id matches its
 * key.
 */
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
        // Car() rather than Car(id): its colour stays unread, so the step below fills it through
        // NewColorId, which survives an unreadable configuration.
        if (!entry.value) internalDict.Set(entry.key, Car());
        Car& car = *internalDict.Find(entry.key);
        car.id = entry.key;
        if (car.colorId == Car::kColorNotRead) car.colorId = Car::NewColorId(entry.key);
    }
}

}  // namespace Game
