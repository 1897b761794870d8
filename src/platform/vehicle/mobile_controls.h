#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/vehicle/vehicle_input.h"

namespace cd {

class Button;

// The on-screen touch controls of the player's car: a throttle and a brake pedal and a button to
// steer left and one to steer right. While a pointer holds one of them (EventSystem::PointerDown,
// the path every finger, mouse button and scripted press takes), the car gets that control in full:
// the throttle drives on, the brake brakes and, once the car stands, backs it up (as the down key
// does), left and right steer. What they give is the controls' share of the player's input
// (VehicleRegistry::SetControlsInput); letting go of all of them hands the car back to the other
// controls. A held button that is hidden meanwhile (its canvas or its picture) stops acting.
class MobileControls : public Component {
public:
    ~MobileControls() override;

    // Scene-configured; any of them may be left out.
    Ref<Button> throttle;
    Ref<Button> brake;
    Ref<Button> left;
    Ref<Button> right;

    // What the held controls ask for now.
    VehicleInput HeldInput() const;

    void Update() override;
    void OnDisable() override;

    template <class V>
    void Reflect(V& v) {
        v("throttle", throttle);
        v("brake", brake);
        v("left", left);
        v("right", right);
    }

private:
    VehicleInput given_;  // the share as last handed over
};

}  // namespace cd
