#pragma once

#include <cstdint>

namespace cd {

// The clocks of the running engine. Game time is scaled by the time scale (0 stops it, and with
// it the fixed steps and the game-time waits); unscaled and real time are not.
class Time {
public:
    static float deltaTime();          // scaled; inside a fixed step, the fixed step
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);
    static double time();              // scaled seconds since the run began
    static double unscaledTime();
    static double fixedTime();
    static double realtimeSinceStartup();
    static int64_t frameCount();
    static bool inFixedStep();
};

struct TimeState {
    double frameStep = 1.0 / 60.0;  // headless frame length
    double fixedDelta = 0.02;
    double maximumDelta = 1.0 / 3.0;  // at most this much game time per frame reaches the fixed steps
    double timeScale = 1.0;
    double delta = 0.0;
    double unscaledDelta = 0.0;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    double realtime = 0.0;
    double fixedAccumulator = 0.0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace cd
