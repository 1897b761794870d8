/*
 * Animates the race display: passing a gate lights up the counter and the flash graphic, which
 * then fade, and the timer text pulses in the warning colour during the last seconds. Awake
 * captures the configured looks, and each effect is computed from them rather than from the
 * previous frame, so sizes do not drift. Gates arrive as a mission controller event, while the
 * clock is polled in Update.
 */
#include "race/race_feedback.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/time.h"
#include "race/mission_controller.h"

namespace UI {

RaceFeedback::~RaceFeedback() = default;

RaceFeedback::Look RaceFeedback::LookOf(const cd::Text* text) {
    return text ? Look{text->color(), text->fontSize()} : Look{};
}

// The growth is a fraction of the base size: 40 with 0.25 gives 50, rounded to a whole size.
void RaceFeedback::Apply(cd::Text* text, const Look& base, const cd::Color& color, float grow) {
    if (!text) return;
    text->SetColor(color);
    text->SetFontSize(static_cast<int>(std::lround(static_cast<float>(base.fontSize) * (1.0f + grow))));
}

void RaceFeedback::Awake() {
    counterLook_ = LookOf(checkpoints.get());
    timerLook_ = LookOf(timer.get());
    if (flash) {
        flashAlpha_ = flash->color().a;
        flash->SetEnabled(false);
    }
}

void RaceFeedback::OnEnable() {
    Game::MissionController::OnCheckPointPassed.Subscribe(this, [this](int) { OnGate(); });
}

void RaceFeedback::OnDisable() { Game::MissionController::OnCheckPointPassed.Unsubscribe(this); }

void RaceFeedback::OnGate() {
    flashLeft_ = kFlashSeconds;
    if (flash) flash->SetEnabled(true);
    ShowFlash();
}

void RaceFeedback::Update() {
    if (flashLeft_ > 0.0f) {
        // Stopping at exactly 0 gives one last ShowFlash with amount 0, which restores the
        // counter's look and disables the flash.
        flashLeft_ = std::max(0.0f, flashLeft_ - cd::Time::deltaTime());
        ShowFlash();
    }
    ShowClock();
}

void RaceFeedback::ShowFlash() {
    float amount = flashLeft_ / kFlashSeconds;
    Apply(checkpoints.get(), counterLook_, counterLook_.color + (kFlashColor - counterLook_.color) * amount,
          kCounterPop * amount);
    if (!flash) return;
    cd::Color c = flash->color();
    c.a = flashAlpha_ * amount;
    flash->SetColor(c);
    if (amount <= 0.0f) flash->SetEnabled(false);
}

void RaceFeedback::ShowClock() {
    Game::MissionController* mission = Game::MissionController::Instance.get();
    if (!mission || !mission->trackData || !mission->trackStarted) return;  // the look stays as it was left
    float left = mission->trackData->RequiredTime - mission->trackTime;
    if (left > static_cast<float>(kLastSeconds)) {
        // An extension can lift the clock back above the limit; the reset lets the same seconds
        // tick again.
        ticked_ = 0;
        Apply(timer.get(), timerLook_, timerLook_.color, 0.0f);
        return;
    }
    if (!(left > 0.0f)) return;
    int whole = static_cast<int>(std::ceil(left));
    // One tick per whole second, not per frame: 2.4 s left rounds up to 3, and 2.1 s stays silent.
    if (whole != ticked_) {
        ticked_ = whole;
        OnLastSecondsTick.Invoke(whole);
    }
    // Red throughout, biggest as each second begins.
    float intoSecond = left - static_cast<float>(whole - 1);  // 1 at its start, toward 0 at its end
    Apply(timer.get(), timerLook_, kWarningColor, kTimerPop * intoSecond);
}

CD_REGISTER_COMPONENT(RaceFeedback);

}  // namespace UI
