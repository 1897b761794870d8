#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/render/color.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace UI {

// What the running display of a career track does to mark the race's moments. A passed gate
// flashes: the checkpoint counter pops bigger in green and a tint washes over the screen, both
// fading within kFlashSeconds. The race clock's last five seconds tick: as the clock enters each
// of them the timer turns red and pops bigger, easing back over that second, and OnLastSecondsTick
// is raised (for a sound, say). An extension puts the clock back above five seconds and the
// timer back to its own look; the ticks then come again.
class RaceFeedback : public cd::Component {
public:
    static constexpr float kFlashSeconds = 0.4f;
    static constexpr int kLastSeconds = 5;
    static constexpr float kCounterPop = 0.3f;  // the counter's extra size at the flash's start
    static constexpr float kTimerPop = 0.4f;    // the timer's at each tick
    static constexpr cd::Color kFlashColor{0.2f, 0.85f, 0.3f, 1.0f};
    static constexpr cd::Color kWarningColor{0.9f, 0.12f, 0.1f, 1.0f};

    // Raised as the race clock enters each of its last five seconds, with the whole seconds then
    // left: 5, 4, 3, 2, 1.
    static inline cd::StaticEvent<int> OnLastSecondsTick;

    ~RaceFeedback() override;

    // Scene-configured: the running display's counter and timer, and the flash's tint (hidden
    // between flashes; its colour's alpha is the flash's strongest).
    cd::Ref<cd::Text> checkpoints, timer;
    cd::Ref<cd::Image> flash;

    // Seconds of the current gate's flash still to run (0: none).
    float flashLeft() const { return flashLeft_; }
    // The last of the final seconds ticked, 0 while the clock is above them.
    int tickedSecond() const { return ticked_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("checkpoints", checkpoints);
        v("timer", timer);
        v("flash", flash);
    }

private:
    struct Look {
        cd::Color color{0.0f};
        int fontSize = 0;
    };
    void OnGate();
    void ShowFlash();
    void ShowClock();
    static Look LookOf(const cd::Text* text);
    // The text in that colour, grown by that share of its own size.
    static void Apply(cd::Text* text, const Look& base, const cd::Color& color, float grow);

    float flashLeft_ = 0.0f;
    int ticked_ = 0;
    Look counterLook_, timerLook_;
    float flashAlpha_ = 0.0f;
};

}  // namespace UI
