#pragma once

#include "platform/core/component.h"
#include "platform/core/routine.h"

// The back-and-forth routine that MovePosition, MoveRigidbody, TweenPosition and TweenRotation
// share. It starts before the component's first frame and takes its first step at once. In loop
// mode it runs legs for ever, start to finish and back, with a pause after each; otherwise it makes
// one leg. All times are game time, so the props stand still while the time scale is 0.
class Mover : public cd::Component {
public:
    ~Mover() override;

    float Duration = 1.0f;               // seconds of one leg
    bool Loop = true;                    // false: one leg, then stop
    float DelayAtFinishPosition = 1.0f;  // pause at the end of every leg in loop mode
    bool isMoving = false;               // true while a one-shot leg runs

    void Start() override;

protected:
    template <class V>
    void ReflectMover(V& v) {
        v("Duration", Duration);
        v("Loop", Loop);
        v("DelayAtFinishPosition", DelayAtFinishPosition);
    }
    // Before the first step: work out the end points if they depend on where the prop stands.
    virtual void Begin() {}
    // Places the prop at fraction t (0 to 1) of the leg, start to finish or finish to start.
    virtual void Place(float t, bool forward) = 0;
    // After the first placement.
    virtual void AfterFirstStep() {}
    // Loop-mode steps wait for the physics step instead of the frame.
    virtual bool LoopOnPhysicsStep() const { return false; }

private:
    cd::Routine Run();
    float Fraction(float elapsed) const;
};
