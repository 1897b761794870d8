#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace Game {

// The rescue button of the driving interface. It shows once the car is nearly stopped and either
// lies on its roof or the player has kept pressing the pedals in vain; pressing it puts the car on
// the nearest road node within reach, or else sets it upright a little higher and further on.
class ResetCar : public cd::Component {
public:
    static constexpr float kStillSpeed = 3.0f;    // units per second
    static constexpr float kInputToShow = 30.0f;  // accumulated pedal input
    static constexpr float kSearchRadius = 40.0f;
    static constexpr float kUprightLift = 1.5f;  // up, then as far forward

    ~ResetCar() override;

    // Scene-configured.
    cd::LayerMask layerMask = 0;
    cd::Ref<cd::Image> image;  // disabled, the button is neither seen nor pressable
    cd::Ref<cd::Text> label;   // the button's caption, seen exactly while the image is

    cd::Ref<cd::GameObject> playerCar;
    cd::Ref<cd::Rigidbody> playerRigidbody;
    bool isInited = false;
    float inputAbs = 0.0f;
    std::array<cd::Collider*, 20> colliders{};

    void OnClick();

    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("layerMask", layerMask);
        v("image", image);
        v("label", label);
    }

private:
    void OnInited();
    void Show(bool shown);
};

}  // namespace Game
