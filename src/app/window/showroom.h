#pragma once

#include <SDL2/SDL.h>

#include <optional>

#include "app/window/car_picture.h"

namespace cd {
class GameObject;
class Image;
}  // namespace cd

namespace UI::Windows {
class Garage;
}

namespace cd::app {

// The garage as the window shows it: the car on display (the model active under the garage's
// spawn point), side-on where the main camera sees that point, in front of the garage window's
// backdrop and behind the rest of it; and on each thumbnail of the strip, the car it stands for.
// It reads the garage and its models and changes nothing.
class Showroom {
public:
    // Finds the garage on screen, if it is; once a frame, before the others.
    void Begin();
    // True once a frame: for the first widget of the garage window (its backdrop), after which
    // the shown car goes.
    bool DrawsAfter(const GameObject& widget);
    // The car on display, in window pixels; nothing when no model is shown.
    void DrawShownCar(DrawBatch& batch) const;
    // The model on display (active under the garage's spawn point), if one is.
    const GameObject* ShownModel() const;
    // Where the car on display stands in the window and how it looks, if one is.
    bool ShownCar(SDL_FRect& box, CarLook& look) const;
    // The car a thumbnail's picture stands for, if the image is one.
    std::optional<CarLook> ThumbnailLook(const Image& image) const;

    // A car's side-on box for a length of car: about this many times as long as it is high.
    static constexpr float kAspect = 2.9f;
    // Metres: the length of a car in the showroom, at its model's own scale.
    static constexpr float kCarLength = 4.2f;

private:
    const UI::Windows::Garage* garage_ = nullptr;
    bool pending_ = false;
};

}  // namespace cd::app
