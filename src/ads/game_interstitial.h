#pragma once

#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Interstitials {

// In a city scene, counts real play time and, 5 seconds before each period ends, shows a warning
// window with a countdown followed by an interstitial. Silent during online play.
class GameInterstitial : public cd::Component {
public:
    static constexpr float kWarningSeconds = 5.0f;

    // Scene-configured.
    cd::Ref<cd::GameObject> window;
    cd::Ref<cd::Button> close;
    cd::Ref<cd::Text> timerText;  // optional; its authored text is the countdown format, {0} the seconds

    std::string timerKey;
    cd::RoutineHandle countdownRoutine;
    float time = 0.0f;
    float timer = 150.0f;
    bool multiplayer = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void ShowWindow();
    void ShowInterstitial();
    // The close button: hides the warning only; the countdown still ends with the interstitial.
    void Close();

    template <class V>
    void Reflect(V& v) {
        v("window", window);
        v("close", close);
        v("timerText", timerText);
    }

private:
    cd::Routine Countdown(float seconds, std::function<void()> completion);
};

}  // namespace Interstitials
