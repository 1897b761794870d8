#pragma once

#include <SDL2/SDL.h>

#include <optional>
#include <vector>

#include "app/window/draw_batch.h"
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

// Draws the interface of the loaded scenes from the UI toolkit's state alone: each root canvas in
// turn, and in it every shown image, text and slider depth first (a parent before its children),
// where the layout places it. It changes nothing it reads.
class InterfaceView {
public:
    InterfaceView(SDL_Renderer* renderer, FontCache& fonts) : renderer_(renderer), fonts_(fonts) {}

    void Draw();

    // What is drawn, in order: the shown images, texts and sliders, each with the clip of the
    // scroll view it lies in. The pointer finds what it lands on in the same list, so what is hit
    // is what shows on top.
    struct Item {
        const Component* widget;
        std::optional<SDL_Rect> clip;
    };
    static std::vector<Item> DrawOrder();

    // The object's rectangle in window pixels (y down), from its RectTransform about its world
    // position (world positions of the interface are screen pixels); the whole screen without one.
    static SDL_FRect WindowRect(const GameObject& go);

private:
    void DrawImage(const Image& image);
    void DrawText(const Text& text);
    void DrawSlider(const Slider& slider);
    void Clip(const std::optional<SDL_Rect>& clip);

    SDL_Renderer* renderer_;
    FontCache& fonts_;
    DrawBatch batch_;
};

}  // namespace cd::app
