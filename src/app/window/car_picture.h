#pragma once

#include <SDL2/SDL.h>

#include <optional>

#include "app/window/draw_batch.h"

namespace cd {
class GameObject;
}

namespace cd::app {

// How the window pictures a car of the garage: its paint, glass and tyres as its model's
// materials stand now (so a new colour shows on the next frame), and a body style of its own.
// The models carry no shape, so the car's id picks the style, and two cars painted alike still
// look apart.
struct CarLook {
    Color paint{0.6f, 0.6f, 0.6f, 1.0f};
    Color glass{0.15f, 0.2f, 0.25f, 1.0f};
    Color tyre{0.08f, 0.08f, 0.08f, 1.0f};
    int style = 0;

    static constexpr int kStyles = 8;

    // The look of a garage model; nothing when the model has no painted renderer to read.
    static std::optional<CarLook> Of(const GameObject& model, int carId);
};

// The car side-on, facing right, as wide as the box, its wheels on the box's bottom edge.
// The box is in window pixels (y down) and about three times as wide as it is high.
void DrawCar(DrawBatch& batch, const SDL_FRect& box, const CarLook& look);

}  // namespace cd::app
