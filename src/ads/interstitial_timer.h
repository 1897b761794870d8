#pragma once

#include "platform/core/component.h"
#include "platform/core/static_ref.h"

// Lets one interstitial through per period of real time at the menu and race moments that ask.
// One instance survives every scene change; it counts on while the game is paused.
class InterstitialTimer : public cd::Component {
public:
    static inline cd::StaticRef<InterstitialTimer> Instance;

    // Real seconds since the last interstitial it let through or the last reset.
    float time = 0.0f;
    // The period; fixed.
    float timer = 90.0f;

    void Awake() override;
    void Update() override;

    // Asks for an interstitial when the period has passed, and starts counting again whether or
    // not the service had one ready.
    void ShowInterstitialIfReady();
    void ResetTimer();
    bool IsTimerReady() const;
};
