#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/front_end.h"

namespace cd::app {

class AudioOutput;
class FontCache;
class GamepadInput;
class InterfaceView;
class WorldView;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Keys drive the player's car unless the autopilot does.
    bool keyboardDriving = true;
    // Renders the frame at this much game time to a PNG and ends the run; frames then run as
    // fast as they can (the window still shows them).
    std::filesystem::path screenshot;
    double screenshotAfter = 3.0;
};

// The game in a desktop window (SDL): each frame it takes the player's keys, mouse and fingers
// (into the interface's pointer path, EventSystem, each finger a pointer of its own), then after
// the engine's step draws the city from above and the interface over it, and plays the sound. Frames are paced to 60 a
// second of the wall clock. The screen size the game sees is the window's, so the canvas layout follows a resize.
class GameWindow : public FrontEnd {
public:
    // Throws SdlError when the window cannot be opened, and when there is no display to show it on
    // unless SDL_VIDEODRIVER asks for one of SDL's drivers without a display or the run only takes
    // a screenshot. Needs a running engine.
    explicit GameWindow(const WindowOptions& options);
    ~GameWindow() override;

    bool BeforeFrame() override;
    bool AfterFrame() override;

    // Draws the frame as the engine stands now.
    void Draw();
    // Writes what was drawn last to a PNG; throws on failure.
    void SaveScreenshot(const std::filesystem::path& file);
    // Sets the game's screen to the window's drawable size.
    void FollowWindowSize();

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Window coordinates of a mouse event (y down) on the interface's screen (pixels, y up).
    glm::vec2 ToScreen(float x, float y) const;

    // Key presses that work the interface: Esc taps the shown pause, resume, back or close
    // button; R the reset button when it shows. True when a button fired.
    bool PressKey(SDL_Keycode key);
    // The player's input from the keys held now (arrows or WASD, space brakes) and the pads.
    void DriveFromKeys();

private:
    void Handle(const SDL_Event& e);

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<FontCache> fonts_;
    std::unique_ptr<WorldView> world_;
    std::unique_ptr<InterfaceView> interface_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<GamepadInput> gamepad_;
    std::set<SDL_Scancode> held_;  // from the key events, so a window without focus drives nothing
    bool quit_ = false;
    bool drawn_ = false;
    Uint64 lastPresent_ = 0;
    Uint64 nextFrame_ = 0;
};

// Parses "1280x720"; nothing for anything else.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text);

}  // namespace cd::app
