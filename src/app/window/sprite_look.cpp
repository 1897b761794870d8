#include "app/window/sprite_look.h"

#include <array>
#include <cstdint>

namespace cd::app {
namespace {

using Shape = SpriteLook::Shape;

struct Known {
    std::string_view name;
    Shape shape;
    Color color;
};

constexpr Color kGreen{0.30f, 0.78f, 0.40f, 1.0f};
constexpr Color kGrey{0.62f, 0.64f, 0.68f, 1.0f};
constexpr Color kLight{0.86f, 0.89f, 0.93f, 1.0f};
constexpr Color kBlue{0.35f, 0.60f, 0.95f, 1.0f};
constexpr Color kNormal{0.72f, 0.75f, 0.80f, 1.0f};
constexpr Color kActive{0.99f, 0.78f, 0.25f, 1.0f};

// The interface's texts are dark unless a scene says otherwise, so faces are light.
constexpr std::array kKnown = {
    Known{"button_green", Shape::Panel, kGreen},
    Known{"button_grey", Shape::Panel, kGrey},
    Known{"button_blue", Shape::Panel, Color{0.55f, 0.75f, 1.0f, 1.0f}},
    Known{"button_white", Shape::Panel, Color{0.93f, 0.94f, 0.96f, 1.0f}},
    Known{"button_pause", Shape::Pause, kGrey},
    Known{"button_play", Shape::Play, kGreen},
    Known{"button_video", Shape::Play, Color{0.70f, 0.55f, 0.95f, 1.0f}},
    Known{"button_reset", Shape::Panel, Color{0.98f, 0.62f, 0.25f, 1.0f}},
    Known{"arrow_left", Shape::ArrowLeft, kNormal},
    Known{"arrow_right", Shape::ArrowRight, kNormal},
    Known{"control_left", Shape::ArrowLeft, kGrey},
    Known{"control_right", Shape::ArrowRight, kGrey},
    // The pedals differ in shape as in colour, as a car's do: a tall narrow throttle, a broad brake.
    Known{"control_throttle", Shape::Throttle, kGreen},
    Known{"control_brake", Shape::Brake, Color{0.90f, 0.35f, 0.32f, 1.0f}},
    Known{"icon_cam", Shape::Circle, Color{0.92f, 0.30f, 0.30f, 1.0f}},
    Known{"icon_car", Shape::Circle, Color{0.96f, 0.58f, 0.20f, 1.0f}},
    Known{"icon_map", Shape::Circle, Color{0.96f, 0.86f, 0.25f, 1.0f}},
    Known{"icon_money", Shape::Circle, kGreen},
    Known{"icon_players", Shape::Circle, kBlue},
    // Amber, so it reads on the light panels and the dark rows alike.
    Known{"icon_lock", Shape::Padlock, Color{0.96f, 0.72f, 0.20f, 1.0f}},
    Known{"mode_career", Shape::Panel, Color{0.98f, 0.70f, 0.40f, 1.0f}},
    Known{"mode_map", Shape::Panel, Color{0.45f, 0.82f, 0.78f, 1.0f}},
    Known{"mode_multiplayer", Shape::Panel, Color{0.55f, 0.70f, 0.98f, 1.0f}},
    Known{"nav_background", Shape::Fill, Color{0.78f, 0.82f, 0.88f, 1.0f}},
    // The destinations of the pause panels, light enough for their dark labels.
    Known{"nav_map", Shape::Panel, Color{0.62f, 0.86f, 0.82f, 1.0f}},
    Known{"nav_garage", Shape::Panel, Color{0.98f, 0.80f, 0.55f, 1.0f}},
    Known{"nav_career", Shape::Panel, Color{0.99f, 0.78f, 0.60f, 1.0f}},
    // Career rows are dark: their names read in the list's green, white and grey.
    Known{"row_background", Shape::Panel, Color{0.17f, 0.19f, 0.24f, 1.0f}},
    Known{"panel_background", Shape::Panel, Color{0.95f, 0.96f, 0.97f, 1.0f}},
    Known{"loading_background", Shape::Fill, kLight},
    Known{"window_background", Shape::Fill, kLight},
    Known{"thumb_frame", Shape::Frame, kNormal},
    Known{"thumb_frame_active", Shape::Frame, kActive},
    // White, so a paint swatch shows its colour as the tuning tints it.
    Known{"swatch", Shape::Panel, colors::white},
    Known{"swatch_border", Shape::Frame, kActive},
};

constexpr Color kKeyhole{0.16f, 0.14f, 0.10f, 1.0f};

// Behind a car's picture: light enough for the dark paints, dark enough for the white one.
constexpr Color kThumbnail{0.64f, 0.71f, 0.80f, 1.0f};

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// FNV-1a: a stable colour for a name on every run and machine.
Color NameColor(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    auto channel = [&](int shift) { return 0.30f + static_cast<float>((h >> shift) & 0xFF) / 255.0f * 0.55f; };
    return {channel(0), channel(8), channel(16), 1.0f};
}

}  // namespace

SpriteLook SpriteLook::For(std::string_view sprite) {
    if (sprite.empty()) return {};
    for (const Known& k : kKnown)
        if (k.name == sprite) return {k.shape, k.color, k.shape == Shape::Padlock ? kKeyhole : colors::white};
    if (sprite.starts_with("thumb_car_")) return {Shape::Car, kThumbnail, colors::white};
    if (EndsWith(sprite, "background")) return {Shape::Fill, kLight, colors::white};
    if (EndsWith(sprite, "_normal")) return {Shape::Panel, kNormal, colors::white};
    if (EndsWith(sprite, "_active")) return {Shape::Panel, kActive, colors::white};
    return {Shape::Panel, NameColor(sprite), colors::white};
}

Color Tinted(const Color& look, const Color& tint) { return look * tint; }

}  // namespace cd::app
