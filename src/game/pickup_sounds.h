#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/static_ref.h"

namespace cd {
class JsonReader;
}

namespace Game {

class CollectableObject;
class SpeedCam;

// The sounds of the city's pick-ups, through the game's sound effects: one per kind collected (a
// map fragment, a car part, money, and the online bonus, which online play hands over itself as
// it does to the banner), and the speed camera's flash on every pass fast enough to open it.
class PickupSounds : public cd::Component {
public:
    static inline cd::StaticRef<PickupSounds> Instance;

    // Scene-configured clip names; an empty one is no sound.
    std::string map, car, money, bonus, flash;

    // The sound of that collection; a speed camera's is its flash, already heard.
    void OnCollected(CollectableObject* collected);
    void OnFlash(SpeedCam* camera);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Reflect(V& v) {
        v("map", map);
        v("car", car);
        v("money", money);
        v("bonus", bonus);
        v("flash", flash);
        if constexpr (std::is_same_v<V, cd::JsonReader>) LoadClips();
    }

private:
    void LoadClips();

    std::shared_ptr<const cd::AudioClip> mapClip_, carClip_, moneyClip_, bonusClip_, flashClip_;
    bool loaded_ = false;
};

}  // namespace Game
