#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/front_end.h"

namespace cd::app {

class AudioOutput;
class FontCache;
class GamepadInput;
class GlPaintTarget;
class InterfaceView;
class MeshLibrary;
class PaintList;
class PaintTarget;
class SceneRenderer;
class WorldView;

// How the window draws the world: in 3D on OpenGL (the game's view), or from above with SDL's 2D
// renderer (where OpenGL 3.3 is not to be had, or when asked for).
enum class ViewKind { ThreeD, TwoD };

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
    ViewKind view = ViewKind::ThreeD;
};

// The game in a desktop window (SDL): each frame it takes the player's keys, mouse and fingers
// (into the interface's pointer path, EventSystem, each finger a pointer of its own), then after
// the engine's step draws the world (in 3D through the engine's main camera, or from above in the
// 2D view) and the interface over it, and plays the sound. Frames are paced to 60 a second of the
// wall clock; a frame that would draw what is on the screen already is not drawn again. The
// screen size the game sees is the window's, so the canvas layout follows a resize.
//
// The 3D view needs OpenGL 3.3 (core profile); without it the window says why in one line on
// standard error and draws the 2D view.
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
    // The view it draws, and for the 3D view the OpenGL context's account of itself.
    ViewKind view() const { return view_; }
    void Report(nlohmann::json& summary) const override;
    // Frames drawn and shown so far (an unchanged frame is neither).
    int64_t framesDrawn() const { return framesDrawn_; }
    // Writes what was drawn last to a PNG; throws on failure.
    void SaveScreenshot(const std::filesystem::path& file);
    // Sets the game's screen to the window's drawable size.
    void FollowWindowSize();

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // The interface font as the window measures and draws it.
    FontCache& fonts() const { return *fonts_; }
    SceneRenderer* scene() const { return scene_.get(); }
    MeshLibrary* meshes() const { return meshes_.get(); }
    // Shows what was drawn last (swaps the buffers, or presents the 2D renderer's).
    void Present();
    // Window coordinates of a mouse event (y down) on the interface's screen (pixels, y up).
    glm::vec2 ToScreen(float x, float y) const;

    // Key presses that work the interface: Esc taps the shown pause, resume, back or close
    // button; R the reset button when it shows. True when a button fired.
    bool PressKey(SDL_Keycode key);
    // The player's input from the keys held now (arrows or WASD, space brakes) and the pads.
    void DriveFromKeys();

private:
    void Handle(const SDL_Event& e);
    // Opens the window for OpenGL; false, with the reason, when the 3D view cannot be had.
    bool OpenGl(Uint32 flags, std::string& why);
    void OpenSdlRenderer(Uint32 flags, std::string_view driver);
    // Draws and shows the frame unless it is the one on the screen (unless forced).
    bool DrawFrame(bool force);
    void Close();

    WindowOptions options_;
    ViewKind view_ = ViewKind::TwoD;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    std::string glVersion_, glRenderer_;
    std::unique_ptr<PaintTarget> target_;
    GlPaintTarget* glTarget_ = nullptr;  // target_ in the 3D view
    std::unique_ptr<PaintList> frame_;
    std::unique_ptr<MeshLibrary> meshes_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<FontCache> fonts_;
    std::unique_ptr<WorldView> world_;
    std::unique_ptr<InterfaceView> interface_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<GamepadInput> gamepad_;
    std::set<SDL_Scancode> held_;  // from the key events, so a window without focus drives nothing
    bool quit_ = false;
    bool drawn_ = false;
    bool dirty_ = true;  // the screen needs drawing whatever the frame holds
    uint64_t shownPrint_ = 0;
    int64_t framesDrawn_ = 0;
    int lastDrawCalls_ = 0;
    int64_t lastTriangles_ = 0;
    Uint64 lastPresent_ = 0;
    Uint64 nextFrame_ = 0;
};

// Parses "1280x720"; nothing for anything else.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text);

}  // namespace cd::app
