#include "ads/game_interstitial.h"

#include "ads/ads_controller.h"
#include "platform/core/component_registry.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/device/culture.h"
#include "scene_flow/session_data.h"

namespace Interstitials {
namespace {

std::string WithSeconds(const std::string& format, float seconds) {
    std::string value = cd::Culture::Current().Format(seconds, "N0");
    std::string out;
    size_t from = 0;
    for (size_t at; (at = format.find("{0}", from)) != std::string::npos; from = at + 3) {
        out.append(format, from, at - from);
        out += value;
    }
    out.append(format, from, std::string::npos);
    return out;
}

}  // namespace

void GameInterstitial::Awake() {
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
    multiplayer = Game::SessionData::Instance && Game::SessionData::Instance->Multiplayer;
}

void GameInterstitial::Update() {
    if (multiplayer) return;
    time += cd::Time::unscaledDeltaTime();
    if (timer - time <= kWarningSeconds) ShowWindow();
}

void GameInterstitial::ShowWindow() {
    if (!window || window->activeSelf()) return;
    window->SetActive(true);
    countdownRoutine = StartCoroutine(Countdown(kWarningSeconds, [this] {
        if (window && window->activeSelf()) ShowInterstitial();
    }));
}

cd::Routine GameInterstitial::Countdown(float seconds, std::function<void()> completion) {
    while (seconds > 0) {
        seconds -= cd::Time::unscaledDeltaTime();
        if (timerText) timerText->SetText(WithSeconds(timerKey, seconds));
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
