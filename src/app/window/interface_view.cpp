/*
 * Records the interface as paint commands, walking the widgets in the order the toolkit gives and
 * drawing each by its type. Shapes collect in batch_, while text, clips and hooks go straight to
 * the list. The batch must therefore be flushed before each of those, or shapes would land after
 * things meant to cover them. Draw sets out_ first, and the private helpers for clipping and text
 * rely on it. Rectangles come from the toolkit with y up and are turned over once, in WindowRect.
 */
#include "app/window/interface_view.h"

#include <algorithm>
#include <cmath>

#include "app/window/font_cache.h"
#include "app/window/sprite_look.h"
#include "app/window/text_placement.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace cd::app {
namespace {

// The button whose picture the image is, if any: its look shows the button's state.
const Button* ButtonOf(const Image& image) {
    // Climbs from the image's own object. The nearest button decides, and only if this image is
    // its picture; another image met on the way ends the search, so an icon lying on a button's
    // face is not darkened with it.
    for (const GameObject* o = image.gameObject(); o; o = o->parent()) {
        if (const Button* b = o->GetComponent<Button>()) return b->image() == &image ? b : nullptr;
        if (o->GetComponent<Image>() && o != image.gameObject()) return nullptr;
    }
    return nullptr;
}

Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// The face in the colour of its sprite's look (looked up once by the caller).
Color FaceOf(const Image& image, const Color& look) {
    Color color = Tinted(look, image.color());
    if (const Button* b = ButtonOf(image)) {
        // Both can apply: a button that is pressed and not interactable ends at 0.75 * 0.6 = 0.45
        // of its brightness, with its alpha unchanged.
        if (b->pressed()) color = Darker(color, 0.75f);
        if (!b->interactable()) color = Darker(color, 0.6f);
    }
    return color;
}

// Scaled to nothing (a banner at rest, a page scrolled away), it is not drawn.
bool Empty(const SDL_FRect& r) { return r.w <= 0.0f || r.h <= 0.0f; }

}  // namespace

SDL_FRect InterfaceView::WindowRect(const Rect& r) {
    // The toolkit's y is the bottom edge counted from below. In a screen 600 high, y 100 with
    // height 50 becomes a top edge at 600 - 150 = 450.
    return {r.x, static_cast<float>(Screen::height()) - (r.y + r.height), r.width, r.height};
}

SDL_FRect InterfaceView::WindowRect(const GameObject& go) { return WindowRect(EventSystem::ScreenRect(go)); }

void InterfaceView::Draw(PaintList& out, int showroomHook) {
    out_ = &out;
    out.Blend(true);
    std::optional<Rect> clip;
    bool first = true;
    // Runs before the loop, ahead of the DrawsAfter question put for each widget.
    showroom_.Begin();
    for (const EventSystem::Widget& item : EventSystem::Widgets()) {
        // Neighbours with the same clip share one batch; setting the clip again would flush for
        // nothing.
        bool same = item.clip.has_value() == clip.has_value() &&
                    (!clip || (clip->x == item.clip->x && clip->y == item.clip->y && clip->width == item.clip->width &&
                               clip->height == item.clip->height));
        // The first widget sets the clip even when it has none, so the list does not depend on a
        // clip left from before.
        if (first || !same) Clip(clip = item.clip);
        first = false;
        if (auto* image = dynamic_cast<const Image*>(item.widget))
            DrawImage(*image);
        else if (auto* text = dynamic_cast<const Text*>(item.widget))
            DrawText(*text);
        else if (auto* slider = dynamic_cast<const Slider*>(item.widget))
            DrawSlider(*slider);
        // Asked after the widget itself is recorded, so the car lands on top of this widget and
        // below the ones that follow.
        if (showroom_.DrawsAfter(*item.widget->gameObject())) {
            const GameObject* model = showroomHook ? showroom_.ShownModel() : nullptr;
            if (model && model->GetComponentInChildren<MeshFilter>()) {
                // The flush puts what lies behind the car into the list ahead of the hook.
                batch_.Flush(out);
                out.Hook(showroomHook);
            } else {
                showroom_.DrawShownCar(batch_);
            }
        }
    }
    // The last shapes must go out while their clip is still in force, so the flush precedes
    // lifting it.
    batch_.Flush(out);
    out.Clip(nullptr);
}

void InterfaceView::Clip(const std::optional<Rect>& clip) {
    // Shapes still in the batch were drawn under the old clip and have to reach the list before it
    // changes.
    batch_.Flush(*out_);
    if (!clip) {
        out_->Clip(nullptr);
        return;
    }
    SDL_FRect r = WindowRect(*clip);
    SDL_Rect pixels{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                    static_cast<int>(std::ceil(r.w)), static_cast<int>(std::ceil(r.h))};
    out_->Clip(&pixels);
}

Color InterfaceView::FaceColour(const Image& image) { return FaceOf(image, SpriteLook::For(image.sprite()).color); }

void InterfaceView::DrawImage(const Image& image) {
    SDL_FRect r = WindowRect(*image.gameObject());
    if (Empty(r)) return;
    SpriteLook look = SpriteLook::For(image.sprite());
    Color color = FaceOf(image, look.color);
    if (color.a <= 0.0f) return;
    using Shape = SpriteLook::Shape;
    if (look.shape == Shape::Circle) {
        batch_.Ellipse(r.x, r.y, r.w, r.h, color);
        return;
    }
    if (look.shape == Shape::Frame) {
        // A bar takes at most a quarter of either side, so the upright bars keep a positive height
        // in a tiny rectangle. They run between the horizontal ones without overlapping, which
        // keeps a translucent frame even at its corners.
        float e = std::min({SpriteLook::kFrameWidth, r.w * 0.25f, r.h * 0.25f});
        batch_.Rect(r.x, r.y, r.w, e, color);
        batch_.Rect(r.x, r.y + r.h - e, r.w, e, color);
        batch_.Rect(r.x, r.y + e, e, r.h - e * 2.0f, color);
        batch_.Rect(r.x + r.w - e, r.y + e, e, r.h - e * 2.0f, color);
        return;
    }
    if (look.shape == Shape::Padlock) {
        // The mark takes only the face's alpha, not its tint, so it fades with the image but keeps
        // its own colour.
        DrawPadlock(r, color, Tinted(look.mark, Color(1.0f, 1.0f, 1.0f, color.a)));
        return;
    }
    batch_.Rect(r.x, r.y, r.w, r.h, color);
    if (look.shape == Shape::Fill) return;
    // A frame a little darker than the face, two pixels wide.
    Color edge = Darker(color, 0.7f);
    // At most half of each side, so opposite edges meet at worst and never cross.
    float e = std::min({2.0f, r.w * 0.5f, r.h * 0.5f});
    batch_.Rect(r.x, r.y, r.w, e, edge);
    batch_.Rect(r.x, r.y + r.h - e, r.w, e, edge);
    batch_.Rect(r.x, r.y, e, r.h, edge);
    batch_.Rect(r.x + r.w - e, r.y, e, r.h, edge);
    Color mark = Tinted(look.mark, Color(1.0f, 1.0f, 1.0f, color.a));
    glm::vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    // The reach of the mark from the centre c; the shapes below are all measured in it.
    float s = std::min(r.w, r.h) * SpriteLook::kMarkScale;
    switch (look.shape) {
        case Shape::ArrowLeft:
            batch_.Triangle({c.x - s, c.y}, {c.x + s * 0.7f, c.y - s}, {c.x + s * 0.7f, c.y + s}, mark);
            break;
        case Shape::ArrowRight:
            batch_.Triangle({c.x + s, c.y}, {c.x - s * 0.7f, c.y + s}, {c.x - s * 0.7f, c.y - s}, mark);
            break;
        case Shape::Play:
            batch_.Triangle({c.x + s, c.y}, {c.x - s * 0.7f, c.y + s}, {c.x - s * 0.7f, c.y - s}, mark);
            break;
        case Shape::Pause:
            batch_.Rect(c.x - s * 0.8f, c.y - s, s * 0.55f, s * 2.0f, mark);
            batch_.Rect(c.x + s * 0.25f, c.y - s, s * 0.55f, s * 2.0f, mark);
            break;
        case Shape::Throttle:
        case Shape::Brake: {
            // The pedal's plate with its grooves in the face's colour.
            bool brake = look.shape == Shape::Brake;
            glm::vec2 half = brake ? glm::vec2(s * 1.15f, s * 0.75f) : glm::vec2(s * 0.6f, s * 1.3f);
            batch_.Rect(c.x - half.x, c.y - half.y, half.x * 2.0f, half.y * 2.0f, mark);
            int grooves = brake ? 3 : 5;
            // Spreads the grooves evenly with a gap at both ends. For a brake with s = 20 the
            // plate is 46 x 30 and the step 30 / 4 = 7.5, so the three grooves, each 2.25 high,
            // are centred 7.5, 15 and 22.5 below its top.
            float step = half.y * 2.0f / static_cast<float>(grooves + 1);
            for (int i = 1; i <= grooves; ++i)
                batch_.Rect(c.x - half.x * 0.7f, c.y - half.y + step * static_cast<float>(i) - step * 0.15f,
                            half.x * 1.4f, step * 0.3f, color);
            break;
        }
        case Shape::Car:
            // Without a look for this image, the face stays empty inside its frame.
            if (auto car = showroom_.ThumbnailLook(image)) {
                // Clear of the face's corners and its frame, standing low on it.
                float w = std::min(r.w * 0.8f, r.h * 0.7f * Showroom::kAspect), h = w / Showroom::kAspect;
                DrawCar(batch_, {c.x - w * 0.5f, r.y + r.h * 0.82f - h, w, h}, *car);
            }
            break;
        default:
            break;
    }
}

// All parts are fractions of the shorter side. For a side of 100 the body is 76 x 52 at the
// bottom, from 48 to 100, and the arch is 52 wide with bars 12 thick, from 6 down to the body at
// 48.
void InterfaceView::DrawPadlock(const SDL_FRect& r, const Color& color, const Color& keyhole) {
    // A square-ish body in the lower part and the shackle's arch above it, centred in the rectangle.
    float side = std::min(r.w, r.h);
    float x = r.x + (r.w - side) * 0.5f, y = r.y + (r.h - side) * 0.5f;
    float bodyW = side * 0.76f, bodyH = side * 0.52f;
    float bx = x + (side - bodyW) * 0.5f, by = y + side - bodyH;
    float bar = side * 0.12f, archW = side * 0.52f, ax = x + (side - archW) * 0.5f, top = y + side * 0.06f;
    batch_.Rect(ax, top, bar, by - top, color);
    batch_.Rect(ax + archW - bar, top, bar, by - top, color);
    batch_.Rect(ax, top, archW, bar, color);
    batch_.Rect(bx, by, bodyW, bodyH, color);
    glm::vec2 hole{x + side * 0.5f, by + bodyH * 0.42f};
    batch_.Disc(hole, side * 0.07f, keyhole);
    batch_.Rect(hole.x - side * 0.03f, hole.y, side * 0.06f, bodyH * 0.34f, keyhole);
}

void InterfaceView::DrawText(const Text& text) {
    if (text.text().empty() || text.color().a <= 0.0f) return;
    SDL_FRect r = WindowRect(*text.gameObject());
    if (Empty(r)) return;
    TextPlacement placed = TextPlacement::Of(text, fonts_);
    // Text is copied straight into the list, so the faces it stands on must be there first.
    batch_.Flush(*out_);
    SDL_Color c = ToSdl(text.color());
    for (const TextPlacement::Line& line : placed.lines) {
        int w = 0, h = 0;
        // A line without a texture is skipped and the others still appear. The target takes the
        // size reported for the texture, not that of the line's box, so the glyphs are not
        // stretched.
        if (PaintTexture* t = fonts_.Line(line.text, placed.px, w, h)) {
            SDL_FRect to{line.box.x, line.box.y, static_cast<float>(w), static_cast<float>(h)};
            out_->Copy(t, to, c);
        }
    }
}

void InterfaceView::DrawSlider(const Slider& slider) {
    SDL_FRect r = WindowRect(*slider.gameObject());
    if (Empty(r)) return;
    // The knob's centre follows the value from edge to edge, so at 0 or 1 half of it reaches past
    // the track. For a height of 20 the track is 8 high, 6 below the top, and the knob's radius is
    // 10.
    float t = std::clamp(slider.normalizedValue(), 0.0f, 1.0f);
    float track = std::max(r.h * 0.4f, 2.0f);
    float ty = r.y + (r.h - track) * 0.5f;
    batch_.Rect(r.x, ty, r.w, track, Color(0.22f, 0.24f, 0.28f, 1.0f));
    batch_.Rect(r.x, ty, r.w * t, track, Color(0.16f, 0.60f, 0.95f, 1.0f));
    batch_.Disc({r.x + r.w * t, r.y + r.h * 0.5f}, r.h * 0.5f, Color(0.92f, 0.94f, 0.96f, 1.0f));
}

}  // namespace cd::app
