/*
 * Each setter stores its value before raising OnChange, so listeners read the new state.
 */
#include "game/player_profile.h"

#include "utils/saturating_add.h"

namespace Game {

void PlayerProfile::SetMoney(int value) {
    money = value;
    OnChange.Invoke();
}

// Goes through SetMoney, so one addition raises OnChange once.
void PlayerProfile::AddMoney(std::int64_t delta) { SetMoney(Utils::SaturatingAdd(money, delta)); }

void PlayerProfile::SetGold(int value) {
    gold = value;
    OnChange.Invoke();
}

void PlayerProfile::SetCurrentCarId(int value) {
    currentCarId = value;
    OnChange.Invoke();
}

void PlayerProfile::SetCurrentCityId(int value) {
    currentCityId = value;
    OnChange.Invoke();
}

}  // namespace Game
