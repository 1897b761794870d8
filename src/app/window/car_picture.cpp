#include "app/window/car_picture.h"

#include <array>

#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "ui/windows/tuning/material_color_changer.h"

namespace cd::app {
namespace {

// A body style as fractions: x from the tail (0) to the nose (1), heights from the ground (0) to
// the box's top (1).
struct Style {
    float belt;                                              // the top of the lower body
    float cabinRear, roofRear, roofFront, cabinFront, roof;  // the glasshouse
    float wheelRear, wheelFront;
    bool pillar;                        // a pillar between the side windows
    float sill = 0.12f, wheel = 0.21f;  // the bottom of the body; the wheels' radius
    bool rack = false;                  // bars on the roof
};

constexpr std::array<Style, CarLook::kStyles> kStyles = {{
    {0.50f, 0.04f, 0.10f, 0.55f, 0.72f, 0.95f, 0.18f, 0.80f, true},                      // hatchback
    {0.48f, 0.16f, 0.28f, 0.58f, 0.74f, 0.90f, 0.20f, 0.80f, true},                      // saloon
    {0.44f, 0.22f, 0.36f, 0.56f, 0.76f, 0.76f, 0.20f, 0.80f, false},                     // coupe
    {0.64f, 0.03f, 0.04f, 0.64f, 0.72f, 1.00f, 0.19f, 0.81f, true, 0.26f, 0.26f},        // off-roader, up high
    {0.50f, 0.02f, 0.02f, 0.62f, 0.76f, 0.84f, 0.18f, 0.80f, true, 0.12f, 0.21f, true},  // estate
    {0.52f, 0.40f, 0.44f, 0.62f, 0.74f, 0.96f, 0.18f, 0.82f, false},                     // pick-up
    {0.55f, 0.02f, 0.03f, 0.80f, 0.92f, 1.00f, 0.16f, 0.84f, true, 0.12f, 0.18f},        // van
    {0.40f, 0.38f, 0.48f, 0.56f, 0.66f, 0.66f, 0.20f, 0.80f, false, 0.10f, 0.19f},       // roadster
}};

constexpr Color kHub{0.72f, 0.74f, 0.78f, 1.0f};
constexpr Color kHeadlight{1.00f, 0.95f, 0.70f, 1.0f};
constexpr Color kTaillight{0.85f, 0.10f, 0.12f, 1.0f};

Color Opaque(Color c) { return {c.r, c.g, c.b, 1.0f}; }

}  // namespace

std::optional<CarLook> CarLook::Of(const GameObject& model, int carId) {
    CarLook look;
    look.style = ((carId % kStyles) + kStyles) % kStyles;
    bool painted = false;
    // The paint is what the tuning recolours: the renderers its colour changer lists.
    if (auto* changer = model.GetComponent<UI::Windows::Tuning::MaterialColorChanger>())
        for (auto& r : changer->renderer)
            if (r && r->sharedMaterial()) {
                look.paint = r->sharedMaterial()->color();
                painted = true;
                break;
            }
    for (MeshRenderer* r : model.GetComponentsInChildren<MeshRenderer>(true)) {
        if (!r->sharedMaterial()) continue;
        const std::string& part = r->gameObject()->name();
        if (part == "Windows") {
            look.glass = r->sharedMaterial()->color();
        } else if (part == "Wheels") {
            look.tyre = r->sharedMaterial()->color();
        } else if (!painted) {
            look.paint = r->sharedMaterial()->color();
            painted = true;
        }
    }
    if (!painted) return std::nullopt;
    return look;
}

void DrawCar(DrawBatch& batch, const SDL_FRect& box, const CarLook& look) {
    const Style& s = kStyles[static_cast<size_t>(look.style) % kStyles.size()];
    float ground = box.y + box.h;
    auto at = [&](float fx, float fy) { return glm::vec2(box.x + box.w * fx, ground - box.h * fy); };
    Color paint = Opaque(look.paint), glass = Opaque(look.glass), tyre = Opaque(look.tyre);
    float wheel = box.h * s.wheel;
    float sill = s.sill;
    // The lower body, its nose sloping down to the bumper.
    batch.Quad(at(0.0f, sill), at(0.0f, s.belt), at(0.93f, s.belt), at(1.0f, sill), paint);
    // The glasshouse in the paint, its windows set in.
    batch.Quad(at(s.cabinRear, s.belt), at(s.roofRear, s.roof), at(s.roofFront, s.roof), at(s.cabinFront, s.belt),
               paint);
    float inset = (s.roof - s.belt) * 0.18f;
    float wb = s.belt + inset * 0.5f, wt = s.roof - inset;
    auto along = [](float a, float b, float t) { return a + (b - a) * t; };
    float t = (wt - s.belt) / (s.roof - s.belt);
    float rearTop = along(s.cabinRear, s.roofRear, t) + 0.02f, frontTop = along(s.cabinFront, s.roofFront, t) - 0.02f;
    batch.Quad(at(s.cabinRear + 0.03f, wb), at(rearTop, wt), at(frontTop, wt), at(s.cabinFront - 0.04f, wb), glass);
    if (s.pillar) {
        float mid = (s.roofRear + s.roofFront) * 0.5f;
        batch.Rect(box.x + box.w * (mid - 0.012f), ground - box.h * s.roof, box.w * 0.024f, box.h * (s.roof - s.belt),
                   paint);
    }
    if (s.rack) {
        float y = ground - box.h * (s.roof + 0.09f);
        batch.Rect(box.x + box.w * (s.roofRear + 0.04f), y, box.w * (s.roofFront - s.roofRear - 0.08f), box.h * 0.05f,
                   tyre);
        for (float fx : {s.roofRear + 0.08f, s.roofFront - 0.10f})
            batch.Rect(box.x + box.w * fx, y, box.w * 0.02f, box.h * 0.09f, tyre);
    }
    // Lights: the way it faces.
    batch.Rect(box.x + box.w * 0.895f, ground - box.h * (s.belt - 0.04f), box.w * 0.035f, box.h * 0.10f, kHeadlight);
    batch.Rect(box.x, ground - box.h * (s.belt - 0.04f), box.w * 0.025f, box.h * 0.12f, kTaillight);
    for (float fx : {s.wheelRear, s.wheelFront}) {
        glm::vec2 c = at(fx, 0.0f) - glm::vec2(0.0f, wheel);
        batch.Disc(c, wheel, tyre, 16);
        batch.Disc(c, wheel * 0.45f, kHub, 10);
    }
}

}  // namespace cd::app
