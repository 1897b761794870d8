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

constexpr Color kGreen{0.20f, 0.70f, 0.30f, 1.0f};
constexpr Color kGrey{0.45f, 0.47f, 0.50f, 1.0f};
constexpr Color kDark{0.10f, 0.12f, 0.16f, 1.0f};
constexpr Color kBlue{0.16f, 0.45f, 0.85f, 1.0f};

constexpr std::array kKnown = {
    Known{"button_green", Shape::Panel, kGreen},
    Known{"button_grey", Shape::Panel, kGrey},
    Known{"button_pause", Shape::Pause, kGrey},
    Known{"button_play", Shape::Play, kGreen},
    Known{"control_left", Shape::ArrowLeft, kGrey},
    Known{"control_right", Shape::ArrowRight, kGrey},
    Known{"control_throttle", Shape::Pedal, kGreen},
    Known{"control_brake", Shape::Pedal, Color{0.80f, 0.22f, 0.20f, 1.0f}},
    Known{"icon_cam", Shape::Circle, Color{0.90f, 0.25f, 0.25f, 1.0f}},
    Known{"icon_car", Shape::Circle, Color{0.95f, 0.55f, 0.15f, 1.0f}},
    Known{"icon_map", Shape::Circle, Color{0.95f, 0.85f, 0.20f, 1.0f}},
    Known{"icon_money", Shape::Circle, kGreen},
    Known{"icon_players", Shape::Circle, kBlue},
    Known{"loading_background", Shape::Fill, kDark},
    Known{"window_background", Shape::Fill, Color{0.14f, 0.17f, 0.22f, 1.0f}},
};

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
        if (k.name == sprite) return {k.shape, k.color, colors::white};
    if (EndsWith(sprite, "background")) return {Shape::Fill, kDark, colors::white};
    return {Shape::Panel, NameColor(sprite), colors::white};
}

Color Tinted(const Color& look, const Color& tint) { return look * tint; }

}  // namespace cd::app
