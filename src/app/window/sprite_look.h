#pragma once

#include <string_view>

#include "platform/render/color.h"

namespace cd::app {

// How the window draws a sprite: the game's sprites are names, and the window shows each as a
// simple shape in a colour (the image's colour tints it). A name it does not know gets a colour
// of its own, the same on every run. A frame is its border alone, so what it frames shows through;
// a car's thumbnail is a panel the window draws that car on; a padlock is the lock alone, standing
// in its rectangle, its keyhole in the mark's colour.
struct SpriteLook {
    enum class Shape { Fill, Panel, Circle, ArrowLeft, ArrowRight, Pause, Play, Throttle, Brake, Frame, Car, Padlock };
    Shape shape = Shape::Fill;
    Color color = colors::white;
    Color mark = colors::white;  // the symbol drawn on arrows, pause, play and the pedals

    // Window pixels: the width of a frame's border, at most a quarter of its side.
    static constexpr float kFrameWidth = 5.0f;
    // The symbol's half size as a share of the face's shorter side.
    static constexpr float kMarkScale = 0.3f;

    // An empty name is a plain rectangle in the image's colour.
    static SpriteLook For(std::string_view sprite);
};

// What the image looks like over its rectangle: the sprite's colour times the image's.
Color Tinted(const Color& look, const Color& tint);

}  // namespace cd::app
