/*
 * Paces interstitials inside a scene by unscaled time. Update adds up time until kWarningSeconds
 * remain of the period, then ShowWindow opens the warning and starts the Countdown routine. When
 * the countdown ends with the window still open, ShowInterstitial resets time, which begins the
 * next period, and hands the request to AdsController. With the period of 150 the window opens at
 * 145 seconds.
 */
#include "ads/game_interstitial.h"

#include "ads/ads_controller.h"
#include "platform/core/component_registry.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/device/culture.h"
#include "scene_flow/session_data.h"
#include "utils/format_text.h"

namespace Interstitials {

void GameInterstitial::Awake() {
    // Kept before the countdown overwrites the label, because every later text is built from this
    // format.
    if (timerText) timerKey = timerText->text();
    if (window)
        window->SetActive(false);
    else
        cd::Log::Errorf("GameInterstitial on '{}' has no warning window; no interstitials in this scene",
                        gameObject()->name());
    if (close) close->onClick.Subscribe(this, &GameInterstitial::Close);
}

void GameInterstitial::Start() {
    time = 0.0f;
    timer = 150.0f;
    // Read once per scene start; without session data the scene counts as single player.
    multiplayer = Game::SessionData::Instance && Game::SessionData::Instance->Multiplayer;
}

void GameInterstitial::Update() {
    if (multiplayer) return;
    time += cd::Time::unscaledDeltaTime();
    if (timer - time <= kWarningSeconds) ShowWindow();
}

void GameInterstitial::ShowWindow() {
    // Update calls this on every frame of the last five seconds, so an open window must not start
    // a second countdown.
    if (!window || window->activeSelf()) return;
    window->SetActive(true);
    countdownRoutine = StartCoroutine(Countdown(kWarningSeconds, [this] {
        if (window && window->activeSelf()) ShowInterstitial();
    }));
}

// Both parameters are taken by value: the coroutine runs on after ShowWindow has returned, and
// references to its temporaries would dangle.
cd::Routine GameInterstitial::Countdown(float seconds, std::function<void()> completion) {
    while (seconds > 0) {
        seconds -= cd::Time::unscaledDeltaTime();
        if (timerText) timerText->SetText(Utils::FormatText(timerKey, cd::Culture::Current().Format(seconds, "N0")));
        co_await cd::NextFrame();
    }
    completion();
}

void GameInterstitial::ShowInterstitial() {
    time = 0.0f;
    if (window) window->SetActive(false);
    if (AdsController::Instance) AdsController::Instance->ShowInterstitial();
}

void GameInterstitial::Close() {
    cd::Time::SetTimeScale(1.0f);
    if (window) window->SetActive(false);
}

CD_REGISTER_COMPONENT(GameInterstitial);

}  // namespace Interstitials
