#include "props/mover.h"

#include <algorithm>

#include "platform/core/time.h"

Mover::~Mover() = default;

void Mover::Start() { StartCoroutine(Run()); }

// A leg of no length is a single step to its end point.
float Mover::Fraction(float elapsed) const { return Duration > 0.0f ? std::min(elapsed / Duration, 1.0f) : 1.0f; }

cd::Routine Mover::Run() {
    Begin();
    bool first = true;
    auto step = [&](float elapsed, bool forward) {
        Place(Fraction(elapsed), forward);
        if (first) {
            first = false;
            AfterFirstStep();
        }
    };
    if (!Loop) {
        if (isMoving) co_return;
        isMoving = true;
        float elapsed = 0.0f;
        // At least one step, so that a leg shorter than a frame still reaches its end.
        do {
            elapsed += cd::Time::deltaTime();
            step(elapsed, true);
            co_await cd::NextFrame();
        } while (elapsed < Duration);
        isMoving = false;
        co_return;
    }
    bool forward = true;
    bool physics = LoopOnPhysicsStep();
    while (true) {
        float elapsed = 0.0f;
        do {
            elapsed += cd::Time::deltaTime();
            step(elapsed, forward);
            if (physics)
                co_await cd::NextFixedStep();
            else
                co_await cd::NextFrame();
        } while (elapsed < Duration);
        co_await cd::WaitForSeconds(DelayAtFinishPosition);
        forward = !forward;
    }
}
