/*
 * Accumulates unscaled time in one surviving instance and forwards a request to AdsController once
 * timer seconds have gathered. Requests before that are dropped and leave the count untouched.
 */
#include "ads/interstitial_timer.h"

#include "ads/ads_controller.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

void InterstitialTimer::Awake() {
    // A scene that brings its own copy loses that copy's whole object; the first instance keeps
    // its count.
    if (Instance && Instance.get() != this) {
        cd::Destroy(gameObject());
        return;
    }
    Instance = this;
    cd::SceneManager::DontDestroyOnLoad(gameObject());
}

void InterstitialTimer::Update() { time += cd::Time::unscaledDeltaTime(); }

void InterstitialTimer::ShowInterstitialIfReady() {
    if (!IsTimerReady()) return;
    if (AdsController::Instance) AdsController::Instance->ShowInterstitial();
    time = 0.0f;
}

void InterstitialTimer::ResetTimer() { time = 0.0f; }

bool InterstitialTimer::IsTimerReady() const { return time >= timer; }

CD_REGISTER_COMPONENT(InterstitialTimer);
