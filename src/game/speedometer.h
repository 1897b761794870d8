#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

namespace Game {

// The speed line of the driving interface: the player's car's speed in whole km/h, as the
// vehicle controller measures it, with the unit in the player's language. Empty while no car is
// driven.
class Speedometer : public cd::Component {
public:
    static constexpr const char* kUnitKey = "km/h";

    ~Speedometer() override;

    // Scene-configured; the Text on the same object when absent.
    cd::Ref<cd::Text> text;

    // "87 km/h": the speed rounded to whole km/h, a space, the unit.
    static std::string SpeedText(float kmh);

    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("text", text);
    }
};

}  // namespace Game
