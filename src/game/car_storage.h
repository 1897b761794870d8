#pragma once

#include "game/car.h"
#include "utils/serializable_dictionary.h"

namespace Game {

// One record per car, made the first time its id is asked for and never removed. Changes raise
// nothing; callers save.
class CarStorage {
public:
    // Car id to car record.
    class InternalCarDictionary : public Utils::SerializableDictionary<int, Car> {};

    // The record of the car, made (unsaved, in the car's default colour) when there is none yet.
    Car& operator[](int id);

    // Cars with a record whose IsAvailable holds; cars never asked for are not counted.
    int CurrentUnlockedCarsCount() const;

    // The records, in the order they were made.
    const InternalCarDictionary& InternalDict() const { return internalDict; }

    template <class V>
    void Reflect(V& v) {
        v("internalDict", internalDict);
    }
    // As for cities: every record sits under the key equal to its id. A key stored without a
    // record gets the record a new one would be, and a record stored without a colour the colour
    // a new one would have.
    void OnAfterDeserialize();

private:
    InternalCarDictionary internalDict;
};

}  // namespace Game
