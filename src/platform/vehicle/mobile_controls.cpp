#include "platform/vehicle/mobile_controls.h"

#include "platform/core/component_registry.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_registry.h"

namespace cd {

CD_REGISTER_COMPONENT(MobileControls);

MobileControls::~MobileControls() = default;

VehicleInput MobileControls::HeldInput() const {
    auto held = [](const Ref<Button>& b) { return b && b->IsHeld() ? 1.0f : 0.0f; };
    return {held(throttle) - held(brake), 0.0f, held(right) - held(left)};
}

void MobileControls::Update() {
    VehicleInput in = HeldInput();
    // Handed over when it changes: the share stays set in between, and an untouched screen never
    // takes the car from the keys or the autopilot.
    if (in.throttle == given_.throttle && in.steer == given_.steer) return;
    given_ = in;
    VehicleRegistry::SetControlsInput(in);
}

void MobileControls::OnDisable() {
    // Gone from the screen (paused, the scene left): nothing stays held.
    if (given_.throttle != 0.0f || given_.steer != 0.0f) VehicleRegistry::SetControlsInput({});
    given_ = {};
}

}  // namespace cd
