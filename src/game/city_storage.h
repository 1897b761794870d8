#pragma once

#include <cstdint>

#include "game/city.h"
#include "utils/serializable_dictionary.h"

namespace Game {

// City id to city record.
class InternalCityDictionary : public Utils::SerializableDictionary<int, City> {};

// One record per city, made the first time its id is asked for and never removed, and the four
// collection totals. The map and car totals are what the player holds: collecting raises them,
// buying with fragments or parts lowers them. Changes raise nothing; callers save.
class CityStorage {
public:
    // The record of the city, made (unsaved) when there is none yet.
    City& operator[](int id);

    int TotalCamCount() const { return totalCamCollected; }
    void SetTotalCamCount(int value) { totalCamCollected = value; }
    int TotalMapCount() const { return totalMapCollected; }
    void SetTotalMapCount(int value) { totalMapCollected = value; }
    int TotalCarCount() const { return totalCarCollected; }
    void SetTotalCarCount(int value) { totalCarCollected = value; }
    int TotalMoneyCount() const { return totalMoneyCollected; }
    void SetTotalMoneyCount(int value) { totalMoneyCollected = value; }
    // Adds to a total, kept between 0 and the largest 32-bit value (Utils::SaturatingAddCount).
    void AddTotalCamCount(std::int64_t delta);
    void AddTotalMapCount(std::int64_t delta);
    void AddTotalCarCount(std::int64_t delta);
    void AddTotalMoneyCount(std::int64_t delta);

    // Cities with a record whose IsAvailable holds; cities never asked for are not counted.
    int CurrentUnlockedCitiesCount() const;

    // The records, in the order they were made.
    const InternalCityDictionary& InternalDict() const { return internalDict; }

    template <class V>
    void Reflect(V& v) {
        v("internalDict", internalDict);
        v("totalCamCollected", totalCamCollected);
        v("totalMapCollected", totalMapCollected);
        v("totalCarCollected", totalCarCollected);
        v("totalMoneyCollected", totalMoneyCollected);
    }
    // Keeps every record under the key equal to its id: a key stored without a record gets a new
    // one, and a record stored under another key takes the key as its id.
    void OnAfterDeserialize();

private:
    InternalCityDictionary internalDict;
    int totalCamCollected = 0;
    int totalMapCollected = 0;
    int totalCarCollected = 0;
    int totalMoneyCollected = 0;
};

}  // namespace Game
