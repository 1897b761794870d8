#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <map>

#include "platform/vehicle/vehicle_input.h"

namespace cd::app {

// Game controllers through SDL's game controller API, any number of them, plugged in or out while
// the game runs. Each pad's sticks, triggers and buttons are kept from its events:
//   left stick or d-pad         steer
//   right trigger or A          throttle
//   left trigger or X           brake, then back up once stopped (as the down key does)
//   right shoulder              hand brake (as space does)
//   Y                           the reset button, when it shows (as R does)
//   Start, B or Back            the shown pause, resume, back or close button (as Esc does)
// Several pads drive together as the keys and the screen's pedals do: on each control, the one
// pressed further.
class GamepadInput {
public:
    // What a button asks of the interface.
    enum class Press { None, Reset, Back };

    // One pad as its events left it.
    struct Pad {
        float leftX = 0.0f;         // -1 full left .. 1 full right
        float leftTrigger = 0.0f;   // 0 .. 1
        float rightTrigger = 0.0f;  // 0 .. 1
        uint32_t buttons = 0;       // bit SDL_GameControllerButton held

        bool Held(SDL_GameControllerButton b) const { return (buttons >> b) & 1u; }
    };
    // A stick this near the middle reads as centred (a worn stick never quite is); beyond it the
    // travel is spread over the whole range again.
    static constexpr float kDeadZone = 0.15f;
    static constexpr float kTriggerDeadZone = 0.05f;

    // What the pad asks of the car.
    static VehicleInput Drive(const Pad& pad);
    // What a pressed button asks of the interface; None for a driving one.
    static Press PressOf(SDL_GameControllerButton button);

    // Starts SDL's game controllers: the pads already plugged in then arrive as events, as new
    // ones do. Without the subsystem (logged once) there are simply no pads.
    GamepadInput();
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    // Takes an event: a pad plugged in (opened) or out (closed, its controls let go), its axes and
    // buttons. Returns what a button pressed now asks of the interface.
    Press Handle(const SDL_Event& e);
    // Every pad's input as one.
    VehicleInput Input() const;
    size_t padCount() const { return pads_.size(); }
    // Lets go of every control (the window lost the focus, and with it the pads' events).
    void Release();

private:
    struct Open {
        SDL_GameController* controller = nullptr;
        Pad pad;
    };

    bool started_ = false;
    std::map<SDL_JoystickID, Open> pads_;
};

}  // namespace cd::app
