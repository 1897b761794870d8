#pragma once

#include <limits>
#include <memory>

#include "configs/car_data.h"
#include "utils/timer.h"

namespace Game {

// The player's progress with one car: bought or not, the rewarded-video unlock, the three
// upgrade levels and the paint colour. Changing it raises nothing: whoever changes it calls
// GameData::Save() afterwards.
class Car {
public:
    // A record being read from storage. Its colour stays unread until the storage gives it the
    // one a new record of its car has; unread, it reads as the car's default.
    Car() = default;
    // A new record: the car's default colour when its CarData exists.
    explicit Car(int id);

    int Id() const { return id; }
    // Looked up on every access; null when no asset has this id.
    std::shared_ptr<const Configs::CarData> CarData() const;

    // Bought, or unlocked by videos for now, or available from the start.
    bool IsAvailable() const;
    void SetIsAvailable(bool value) { isAvailable = value; }
    // Bought for good (with money, parts or the review offer).
    bool IsBought() const { return isAvailable; }
    int RewardsWatched() const { return rewardsWatched; }
    void SetRewardsWatched(int value) { rewardsWatched = value; }
    Utils::Timer& RewardsTimer() { return rewardsTimer; }
    const Utils::Timer& RewardsTimer() const { return rewardsTimer; }
    void SetRewardsTimer(const Utils::Timer& timer) { rewardsTimer = timer; }
    int EngineLevel() const { return engineLevel; }
    void SetEngineLevel(int value) { engineLevel = value; }
    int GearsLevel() const { return gearsLevel; }
    void SetGearsLevel(int value) { gearsLevel = value; }
    int SuspensionLevel() const { return suspensionLevel; }
    void SetSuspensionLevel(int value) { suspensionLevel = value; }
    // The stored colour when 0 or more; otherwise the car's default colour (0 without a CarData).
    int ColorId() const;
    void SetColorId(int value) { colorId = value; }
    // The colour a new record of the car gets: its default, or -1 (the default when read) when
    // the configuration has no such car or cannot be read, so that a broken asset never costs a
    // stored profile.
    static int NewColorId(int id);

    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("isAvailable", isAvailable);
        v("rewardsWatched", rewardsWatched);
        v("rewardsTimer", rewardsTimer);
        v("engineLevel", engineLevel);
        v("gearsLevel", gearsLevel);
        v("suspensionLevel", suspensionLevel);
        v("colorId", colorId);
    }
    // A record never read nor given a colour is written with the unset one.
    void OnBeforeSerialize() {
        if (colorId == kColorNotRead) colorId = -1;
    }

private:
    friend class CarStorage;

    int id = 0;
    bool isAvailable = false;
    int rewardsWatched = 0;
    Utils::Timer rewardsTimer;
    int engineLevel = 0;
    int gearsLevel = 0;
    int suspensionLevel = 0;
    // No stored colour is this one, so "read without a colour" can be told from a stored -1.
    static constexpr int kColorNotRead = std::numeric_limits<int>::min();
    int colorId = kColorNotRead;  // negative: the car's default colour
};

}  // namespace Game
