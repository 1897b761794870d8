/*
 * Turns SDL's controller events into driving input and button presses for the interface. Handle
 * takes each event and updates the state kept in pads_, keyed by SDL's instance id, and its return
 * value reports a press that concerns the interface. Input can be read at any time after that: it
 * runs Drive over each pad's kept state and merges the results. Events for an id that is not in
 * pads_ change nothing, so a pad has to be added before its axes and buttons count.
 */
#include "app/window/gamepad_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace cd::app {
namespace {

// An axis's raw value as -1 .. 1.
float Unit(Sint16 value) { return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f); }

// Rescales what lies beyond the zone so the output starts from 0 at its edge instead of jumping.
// With a zone of 0.15, 0.15 gives 0, 0.575 gives (0.575 - 0.15) / 0.85 = 0.5 and -1 gives -1. The
// zone must stay below 1, or the division breaks.
float OutsideDeadZone(float v, float zone) {
    float a = std::abs(v);
    if (a <= zone) return 0.0f;
    return std::copysign((a - zone) / (1.0f - zone), v);
}

}  // namespace

VehicleInput GamepadInput::Drive(const Pad& pad) {
    using B = SDL_GameControllerButton;
    auto held = [&](B b) { return pad.Held(b) ? 1.0f : 0.0f; };
    float dpad = held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    // A button counts as a full 1, so holding A overrides a half-pulled trigger.
    float gas = std::max(OutsideDeadZone(pad.rightTrigger, kTriggerDeadZone), held(SDL_CONTROLLER_BUTTON_A));
    float back = std::max(OutsideDeadZone(pad.leftTrigger, kTriggerDeadZone), held(SDL_CONTROLLER_BUTTON_X));
    VehicleInput stick{gas, held(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), OutsideDeadZone(pad.leftX, kDeadZone)};
    // Braking is negative throttle and the d-pad a second steering source, so they go in as a
    // second input.
    return VehicleInput::Further(stick, {-back, 0.0f, dpad});
}

GamepadInput::Press GamepadInput::PressOf(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_Y:
            return Press::Reset;
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return Press::Back;
        default:
            return Press::None;
    }
}

GamepadInput::GamepadInput() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warningf("gamepad: no game controllers ({}); keys, mouse and touch only", SDL_GetError());
        return;
    }
    // Only a successful start is paired with a quit in the destructor.
    started_ = true;
}

GamepadInput::~GamepadInput() {
    // Controllers are closed while the subsystem is still running, so this comes before the quit.
    for (auto& [id, open] : pads_) SDL_GameControllerClose(open.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

GamepadInput::Press GamepadInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);  // a device index here
            if (!c) {
                Log::Warningf("gamepad: pad {} does not open: {}", e.cdevice.which, SDL_GetError());
                break;
            }
            // The device index can shift as pads come and go; the instance id stays with this
            // connection, and later events carry it.
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (pads_.count(id)) {
                // SDL counts opens of the same device, so this close only gives back the second
                // one and the kept pointer stays valid.
                SDL_GameControllerClose(c);  // told twice (plugged in as the subsystem started)
                break;
            }
            pads_[id].controller = c;
            const char* name = SDL_GameControllerName(c);
            Log::Infof("gamepad: {} plugged in", name ? name : "a pad");
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:  // an instance id here
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second.controller);
                pads_.erase(it);
                Log::Info("gamepad: a pad was unplugged");
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (auto it = pads_.find(e.caxis.which); it != pads_.end()) {
                Pad& p = it->second.pad;
                float v = Unit(e.caxis.value);
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) p.leftX = v;
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) p.leftTrigger = std::max(v, 0.0f);
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) p.rightTrigger = std::max(v, 0.0f);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // The limit of 32 keeps the shift below within the width of the mask.
            if (auto it = pads_.find(e.cbutton.which); it != pads_.end() && e.cbutton.button < 32) {
                uint32_t bit = 1u << e.cbutton.button;
                Pad& p = it->second.pad;
                bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                p.buttons = down ? p.buttons | bit : p.buttons & ~bit;
                // The bit is already set here, and a release falls through to None, so one press
                // is reported once.
                if (down) return PressOf(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            }
            break;
        default:
            break;
    }
    return Press::None;
}

VehicleInput GamepadInput::Input() const {
    VehicleInput in;
    for (auto& [id, open] : pads_) in = VehicleInput::Further(in, Drive(open.pad));
    return in;
}

// The pads stay open and listed; only their state goes back to zero until new events arrive.
void GamepadInput::Release() {
    for (auto& [id, open] : pads_) open.pad = {};
}

}  // namespace cd::app
