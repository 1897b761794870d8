#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/static_ref.h"
#include "platform/render/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace Game {

class CollectableObject;
class SpeedCam;

// The collection banner of the driving interface ("+200" with the kind's icon) and the too-slow
// banner of the speed cameras.
class NotificationCams : public cd::Component {
public:
    static constexpr int Play = cd::Animator::StringToHash("play");
    static inline cd::StaticRef<NotificationCams> Instance;

    ~NotificationCams() override;

    // Scene-configured.
    cd::Ref<cd::Image> icon;
    std::string camSprite, carSprite, mapSprite, moneySprite;
    cd::Ref<cd::Text> successText;
    cd::Ref<cd::Animator> successAnimator;
    cd::Ref<cd::Text> failText;
    cd::Ref<cd::Animator> failAnimator;

    // Shows the collection banner; online play calls it with a detached CollectableMultiplayerMoney.
    void OnCollected(CollectableObject* collectableObject);
    // The icon of the kind; "" for none.
    std::string GetSprite(const CollectableObject* collectableObject) const;
    void OnTooSlow(SpeedCam* camera);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Reflect(V& v) {
        v("icon", icon);
        v("camSprite", camSprite);
        v("carSprite", carSprite);
        v("mapSprite", mapSprite);
        v("moneySprite", moneySprite);
        v("successText", successText);
        v("successAnimator", successAnimator);
        v("failText", failText);
        v("failAnimator", failAnimator);
    }
};

}  // namespace Game
