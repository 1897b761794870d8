#pragma once

#include <cstdint>

#include "game/car_storage.h"
#include "game/city_storage.h"
#include "platform/core/event.h"

namespace Game {

// All of the player's lasting progress. Setting money, gold, the current car or the current
// city raises OnChange, every time, also with an unchanged value; GameData saves on it. Changes
// inside the storages raise nothing: their callers call GameData::Save() themselves.
class PlayerProfile {
public:
    PlayerProfile() = default;
    // One profile per run, owned by GameData: a copy would take its listeners and lose its changes.
    PlayerProfile(const PlayerProfile&) = delete;
    PlayerProfile& operator=(const PlayerProfile&) = delete;
    PlayerProfile(PlayerProfile&&) = default;
    PlayerProfile& operator=(PlayerProfile&&) = default;

    int Money() const { return money; }
    void SetMoney(int value);
    // Money + delta, stopping at the 32-bit range (Utils::SaturatingAdd); raises OnChange.
    void AddMoney(std::int64_t delta);
    int Gold() const { return gold; }
    void SetGold(int value);
    int CurrentCarId() const { return currentCarId; }
    void SetCurrentCarId(int value);
    int CurrentCityId() const { return currentCityId; }
    void SetCurrentCityId(int value);

    Game::CityStorage& CityStorage() { return cityStorage; }
    Game::CarStorage& CarStorage() { return carStorage; }
    // The records of the current car and city, made when missing (written with the next save).
    Car& CurrentCar() { return carStorage[currentCarId]; }
    City& CurrentCity() { return cityStorage[currentCityId]; }

    // A career track to run when the next city scene loads. In memory only, raises nothing.
    bool IsStartTrack() const { return startTrack; }
    void SetIsStartTrack(bool value) { startTrack = value; }
    int StartTrackId() const { return startTrackId; }
    void SetStartTrackId(int value) { startTrackId = value; }

    // Listeners run in subscription order; GameData::Save is always the first.
    cd::Event<> OnChange;

    template <class V>
    void Reflect(V& v) {
        v("money", money);
        v("gold", gold);
        v("currentCarId", currentCarId);
        v("currentCityId", currentCityId);
        v("cityStorage", cityStorage);
        v("carStorage", carStorage);
    }

private:
    int money = 100;
    int gold = 0;
    int currentCarId = 0;
    int currentCityId = 0;
    Game::CityStorage cityStorage;
    Game::CarStorage carStorage;
    bool startTrack = false;
    int startTrackId = 0;
};

}  // namespace Game
