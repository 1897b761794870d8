/*
 * Works out, afresh each frame, which car the open garage window displays, where it falls on
 * screen and how it looks. Begin settles whether there is a garage, and the other methods rely on
 * that pointer, giving nothing when it is null. The look comes from the car's model, for the
 * display and the thumbnails alike.
 */
#include "app/window/showroom.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/image.h"
#include "ui/windows/garage.h"
#include "ui/windows/garage_selectable.h"

namespace cd::app {

void Showroom::Begin() {
    // The current window, not a search of the scenes: this runs every frame, in the cities too.
    auto* window = UI::Windows::Window::CurrentWindow();
    garage_ =
        window && window->WindowType() == UI::Windows::WindowType::Garage && window->gameObject()->activeInHierarchy()
            ? dynamic_cast<const UI::Windows::Garage*>(window)
            : nullptr;
    pending_ = garage_ != nullptr;
}

bool Showroom::DrawsAfter(const GameObject& widget) {
    if (!pending_) return false;
    // Climbs the parents, so a widget at any depth counts, as does the window's own object.
    for (const GameObject* o = &widget; o; o = o->parent())
        if (o == garage_->gameObject()) {
            pending_ = false;
            return true;
        }
    return false;
}

const GameObject* Showroom::ShownModel() const {
    if (!garage_ || !garage_->spawnPoint) return nullptr;
    for (size_t i = 0; i < garage_->cars.size(); ++i)
        if (const GameObject* car = garage_->cars[i].get();
            car && car->activeInHierarchy() && car->parent() == garage_->spawnPoint.get())
            return car;
    return nullptr;
}

bool Showroom::ShownCar(SDL_FRect& box, CarLook& look) const {
    const GameObject* model = ShownModel();
    if (!model) return false;
    // The id is the model's index in the garage's list, the same numbering ThumbnailLook uses.
    int id = 0;
    for (size_t i = 0; i < garage_->cars.size(); ++i)
        if (garage_->cars[i].get() == model) id = static_cast<int>(i);
    auto found = CarLook::Of(*model, id);
    if (!found) return false;
    look = *found;
    float height = static_cast<float>(Screen::height());
    glm::vec3 floor = garage_->spawnPoint->transform()->position();
    float length = kCarLength * std::abs(model->transform()->lossyScale().x);
    // Fallback without a usable camera view: at 800 pixels high, the car stands at y 560 with 100
    // pixels to the metre.
    glm::vec2 at{static_cast<float>(Screen::width()) * 0.5f, height * 0.7f};
    float pixelsPerMetre = height / 8.0f;
    // Where the main camera sees the spawn point, at the size it sees a car there.
    if (const Camera* cam = Camera::main()) {
        glm::vec3 p = cam->WorldToScreenPoint(floor);
        if (p.z > cam->nearClipPlane()) {
            // Screen points count y from the bottom, the window from the top.
            at = {p.x, height - p.y};
            // The view at depth z is 2 * z * tan(fov / 2) metres high: 720 pixels, 60 degrees and
            // depth 10 give about 62 pixels per metre.
            pixelsPerMetre = height / (2.0f * p.z * std::tan(glm::radians(cam->fieldOfView()) * 0.5f));
        }
    }
    float w = length * pixelsPerMetre, h = w / kAspect;
    // The point is the middle of the box's bottom edge, so the car stands on it.
    box = {at.x - w * 0.5f, at.y - h, w, h};
    // Under a pixel wide counts as not shown, though box and look are already filled in.
    return w >= 1.0f;
}

void Showroom::DrawShownCar(DrawBatch& batch) const {
    SDL_FRect box;
    CarLook look;
    if (ShownCar(box, look)) DrawCar(batch, box, look);
}

std::optional<CarLook> Showroom::ThumbnailLook(const Image& image) const {
    if (!garage_) return std::nullopt;
    auto* thumb = image.gameObject()->GetComponent<UI::Windows::GarageSelectable>();
    // Only the button's own image stands for the car.
    if (!thumb || !thumb->button || thumb->button->image() != &image) return std::nullopt;
    int id = thumb->item.id;
    // The range check comes first because the id indexes the list directly.
    if (id < 0 || id >= static_cast<int>(garage_->cars.size()) || !garage_->cars[id]) return std::nullopt;
    return CarLook::Of(*garage_->cars[id], id);
}

}  // namespace cd::app
