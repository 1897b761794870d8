#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

namespace Game {

// The progress summary on the settings and shop windows: collectables held against what all
// cities offer, and cars unlocked against all cars. The windows call UpdateInfo each time they
// are shown. A text left unset in the scene is skipped.
class ProfileDataList : public cd::Component {
public:
    // Scene-configured.
    cd::Ref<cd::Text> camsCollected;
    cd::Ref<cd::Text> mapsCollected;
    cd::Ref<cd::Text> carsCollected;
    cd::Ref<cd::Text> carsUnlocked;
    cd::Ref<cd::Text> mapsUnlocked;  // not written here: it keeps what the scene gives it

    // "held/offered" with the culture's digit grouping for the three collectables, and
    // "unlocked/all" in plain digits for the cars.
    void UpdateInfo();

    template <class V>
    void Reflect(V& v) {
        v("camsCollected", camsCollected);
        v("mapsCollected", mapsCollected);
        v("carsCollected", carsCollected);
        v("carsUnlocked", carsUnlocked);
        v("mapsUnlocked", mapsUnlocked);
    }
};

}  // namespace Game
