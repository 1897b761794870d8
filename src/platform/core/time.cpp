/*
 * Reads and sets the clocks in the current engine's TimeState, which holds most values as doubles.
 * During a fixed step deltaTime and time answer from the fixed clock, so the same game code can
 * run in either phase.
 */
#include "platform/core/time.h"

#include "platform/core/engine.h"

namespace cd {
namespace {
TimeState& T() { return Engine::Current().time(); }
}  // namespace

float Time::deltaTime() {
    auto& t = T();
    return static_cast<float>(t.inFixedStep ? t.fixedDelta : t.delta);
}
float Time::unscaledDeltaTime() { return static_cast<float>(T().unscaledDelta); }
float Time::fixedDeltaTime() { return static_cast<float>(T().fixedDelta); }
// Zero or a negative length is ignored and the old step stays, whereas SetTimeScale turns a
// negative scale into 0.
void Time::SetFixedDeltaTime(float seconds) { T().fixedDelta = seconds > 0 ? seconds : T().fixedDelta; }
float Time::timeScale() { return static_cast<float>(T().timeScale); }
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
double Time::time() {
    auto& t = T();
    return t.inFixedStep ? t.fixedTime : t.time;
}
double Time::unscaledTime() { return T().unscaledTime; }
double Time::fixedTime() { return T().fixedTime; }
double Time::realtimeSinceStartup() { return T().realtime; }
int64_t Time::frameCount() { return T().frameCount; }
bool Time::inFixedStep() { return T().inFixedStep; }

}  // namespace cd
