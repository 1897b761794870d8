#pragma once

#include <SDL2/SDL.h>

#include <optional>
#include <vector>

#include "app/window/draw_batch.h"
#include "app/window/showroom.h"
#include "platform/ui/rect_transform.h"

namespace cd {
class Component;
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace cd

namespace cd::app {

class FontCache;

// Draws the interface of the loaded scenes from the UI toolkit's state alone: every shown image,
// text and slider in the toolkit's draw order (EventSystem::Widgets, the order hit-testing takes),
// where the layout places it, a scroll view's pages clipped to the view, and in the garage the
// cars (Showroom). It changes nothing it reads.
class InterfaceView {
public:
    explicit InterfaceView(FontCache& fonts) : fonts_(fonts) {}

    // Records the interface into the list. In the 3D view (showroomHook set) a car on display
    // that has a model to draw is left to the caller, at a PaintList::Hook with that id between
    // the garage's backdrop and the rest; otherwise it is drawn side-on in the list.
    void Draw(PaintList& out, int showroomHook = 0);
    const Showroom& showroom() const { return showroom_; }

    // The object's rectangle (EventSystem::ScreenRect, the one hit-testing uses) in window pixels,
    // y down.
    static SDL_FRect WindowRect(const GameObject& go);
    static SDL_FRect WindowRect(const Rect& screen);
    // The colour an image's face is drawn in: its sprite's look tinted by its colour, darker while
    // it is a button's picture held down or not interactable.
    static Color FaceColour(const Image& image);

private:
    void DrawImage(const Image& image);
    void DrawPadlock(const SDL_FRect& r, const Color& color, const Color& keyhole);
    void DrawText(const Text& text);
    void DrawSlider(const Slider& slider);
    void Clip(const std::optional<Rect>& clip);

    PaintList* out_ = nullptr;
    FontCache& fonts_;
    DrawBatch batch_;
    Showroom showroom_;
};

}  // namespace cd::app
