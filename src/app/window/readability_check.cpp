/*
 * Finds the texts of the interface that are hard to read as the window shows them. Layers flattens
 * the current widgets into a list, bottom to top, in which an index is a place in the drawing
 * order. Check then holds each text against the layers after it, which may cover it, and those
 * before it, which form its background. It works on the ink, the box of visible pixels that Ink
 * measures and caches for each line, rather than on layout rectangles. Behind gathers the colours
 * that can lie under the ink, and the lowest contrast among them decides.
 */
#include "app/window/readability_check.h"

#include <SDL2/SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "app/window/font_cache.h"
#include "app/window/interface_view.h"
#include "app/window/sdl_error.h"
#include "app/window/sprite_look.h"
#include "app/window/text_placement.h"
#include "platform/core/game_object.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace cd::app {
namespace {

using Shape = SpriteLook::Shape;

// A pixel either way is rounding, not a fault.
constexpr float kSlack = 1.0f;
// The least space between two texts, as a share of the font size.
constexpr float kTextGap = 0.15f;
// Antialiased fringes this faint are not ink.
constexpr Uint8 kInkAlpha = 48;

// Either a face (face, shape, mark) or a text (ink, textColour, px); the fields of the other sort
// keep their defaults. The rectangle is clipped to the scroll view but the ink is not, which is
// how Check notices a text that is cut.
struct Layer {
    const GameObject* go = nullptr;
    bool text = false;
    SDL_FRect rect{};  // as seen: inside its scroll view
    Color face{};
    Shape shape = Shape::Fill;
    std::optional<SDL_FRect> mark;  // the symbol on its face
    Color markColour{};
    std::vector<SDL_FRect> ink;  // a text's, one box a line
    Color textColour{};
    int px = 0;  // a text's size in window pixels
};

// The shared part must exceed the slack both ways: two boxes 10 wide at x 0 and x 9 share 1 pixel
// and do not overlap, while at x 0 and x 8 they do. For boxes apart the width or height comes out
// negative.
bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
    float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack;
}

// The inner box may stick out by the slack on each side; a slack of 0 asks for full cover, as the
// tests for opaque faces need.
bool Holds(const SDL_FRect& outer, const SDL_FRect& inner, float slack = kSlack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

SDL_FRect Grown(const SDL_FRect& r, float by) { return {r.x - by, r.y - by, r.w + by * 2.0f, r.h + by * 2.0f}; }

// Boxes that do not meet give a width or height of 0, which Layers takes as scrolled out of sight.
SDL_FRect Cut(const SDL_FRect& a, const SDL_FRect& b) {
    float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::max(0.0f, std::min(a.x + a.w, b.x + b.w) - x),
            std::max(0.0f, std::min(a.y + a.h, b.y + b.h) - y)};
}

// A frame is its border alone (as the window draws it).
bool OnFrame(const Layer& l, const SDL_FRect& ink) {
    // The border is at most a quarter of each side, so a small frame keeps an open middle: one 8
    // pixels high has a border of 2 at most.
    float e = std::min({SpriteLook::kFrameWidth, l.rect.w * 0.25f, l.rect.h * 0.25f});
    const SDL_FRect& r = l.rect;
    for (SDL_FRect side : {SDL_FRect{r.x, r.y, r.w, e}, SDL_FRect{r.x, r.y + r.h - e, r.w, e},
                           SDL_FRect{r.x, r.y, e, r.h}, SDL_FRect{r.x + r.w - e, r.y, e, r.h}})
        if (Overlap(side, ink)) return true;
    return false;
}

// Shapes that paint their whole rectangle.
bool FillsRect(Shape s) { return s != Shape::Circle && s != Shape::Frame && s != Shape::Padlock; }

// Where the window draws the symbol of a face (arrows, play, pause, the pedals).
std::optional<SDL_FRect> MarkOf(Shape shape, const SDL_FRect& r) {
    // Half the size of the symbol, since box reaches this far to both sides of the centre. With s
    // at 10 the throttle's box is 12 by 26 and the brake's 23 by 15.
    float s = std::min(r.w, r.h) * SpriteLook::kMarkScale;
    glm::vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    auto box = [&](float hx, float hy) { return SDL_FRect{c.x - hx, c.y - hy, hx * 2.0f, hy * 2.0f}; };
    switch (shape) {
        case Shape::ArrowLeft:
        case Shape::ArrowRight:
        case Shape::Play:
        case Shape::Pause:
            return box(s, s);
        case Shape::Throttle:
            return box(s * 0.6f, s * 1.3f);
        case Shape::Brake:
            return box(s * 1.15f, s * 0.75f);
        default:
            return std::nullopt;
    }
}

// Mixes by the top colour's alpha and takes the lower colour as opaque: white at alpha 0.25 over
// black gives a grey of 0.25.
Color Over(const Color& top, const Color& below) {
    return {top.r * top.a + below.r * (1.0f - top.a), top.g * top.a + below.g * (1.0f - top.a),
            top.b * top.a + below.b * (1.0f - top.a), 1.0f};
}

struct Seen {
    Color colour;
    const Layer* layer;  // null: nothing of the interface is drawn there
};

// The colours seen behind the ink from the layers below `below`, each with the layer it comes from.
void Behind(const std::vector<Layer>& layers, size_t below, const SDL_FRect& ink, std::vector<Seen>& out) {
    // Walks down from the layer just under the bound. The first face that meets the ink settles
    // the result, and the recursion with j as its bound supplies whatever lies deeper.
    for (size_t j = below; j-- > 0;) {
        const Layer& l = layers[j];
        if (l.text || !Overlap(l.rect, ink)) continue;
        if (l.shape == Shape::Frame && !OnFrame(l, ink)) continue;
        // The symbol adds a colour of its own, and the walk goes on to add the face around it as
        // well.
        if (l.mark && Overlap(*l.mark, ink)) out.push_back({Over(l.markColour, Over(l.face, colors::black)), &l});
        bool covers = FillsRect(l.shape) && Holds(l.rect, ink, 0.0f);
        if (covers && l.face.a >= 0.999f) {
            out.push_back({l.face, &l});
            return;
        }
        // A translucent face tints each colour below it: grey 0.5 at alpha 0.5 over the city's
        // black and white gives 0.25 and 0.75. The tinted colours are put down to this layer, so
        // the city no longer counts as bare there.
        std::vector<Seen> under;
        Behind(layers, j, ink, under);
        for (const Seen& s : under) out.push_back({Over(l.face, s.colour), &l});
        // A face that leaves part of the ink uncovered lets the untinted colours show beside the
        // tinted ones, so both sets count.
        if (!covers) out.insert(out.end(), under.begin(), under.end());
        return;
    }
    // The city: anything from black to white.
    out.push_back({colors::black, nullptr});
    out.push_back({colors::white, nullptr});
}

// Layer j shows at the ink: no opaque face drawn between it and the text holds the ink.
bool ShowsAt(const std::vector<Layer>& layers, size_t j, size_t text, const SDL_FRect& ink) {
    // Translucent faces and shapes that leave part of their rectangle open hide nothing, so they
    // are passed over.
    for (size_t k = j + 1; k < text; ++k) {
        const Layer& l = layers[k];
        if (!l.text && FillsRect(l.shape) && l.face.a >= 0.999f && Holds(l.rect, ink, 0.0f)) return false;
    }
    return true;
}

// A label of a button that takes no tap now: WCAG asks no contrast of an inactive control.
bool Inactive(const GameObject& go) {
    // The nearest button going up from the object decides; a text with no button above it counts
    // as active.
    for (const GameObject* o = &go; o; o = o->parent())
        if (const Button* b = o->GetComponent<Button>()) return !b->IsInteractable();
    return false;
}

std::vector<Layer> Layers(const std::function<SDL_Rect(const std::string&, int)>& ink, FontCache& fonts) {
    std::vector<Layer> layers;
    for (const EventSystem::Widget& item : EventSystem::Widgets()) {
        Layer l;
        l.go = item.widget->gameObject();
        SDL_FRect r = InterfaceView::WindowRect(*l.go);
        l.rect = item.clip ? Cut(r, InterfaceView::WindowRect(*item.clip)) : r;
        // Scrolled wholly out of its view, or without size: nothing of it is seen.
        if (l.rect.w <= 0.0f || l.rect.h <= 0.0f) continue;
        if (auto* image = dynamic_cast<const Image*>(item.widget)) {
            SpriteLook look = SpriteLook::For(image->sprite());
            l.face = InterfaceView::FaceColour(*image);
            if (l.face.a <= 0.0f) continue;
            l.shape = look.shape;
            l.mark = MarkOf(look.shape, l.rect);
            l.markColour = Tinted(look.mark, Color(1.0f, 1.0f, 1.0f, l.face.a));
        } else if (auto* text = dynamic_cast<const Text*>(item.widget)) {
            if (text->text().empty() || text->color().a <= 0.0f) continue;
            l.text = true;
            l.textColour = text->color();
            TextPlacement placed = TextPlacement::Of(*text, fonts);
            l.px = placed.px;
            for (const TextPlacement::Line& line : placed.lines) {
                // The ink is measured within the line's own picture and moved to the line's place:
                // ink at 2,5 in a line at 100,40 lands at 102,45.
                SDL_Rect i = ink(line.text, placed.px);
                if (i.w > 0 && i.h > 0)
                    l.ink.push_back({line.box.x + static_cast<float>(i.x), line.box.y + static_cast<float>(i.y),
                                     static_cast<float>(i.w), static_cast<float>(i.h)});
            }
            // A text of spaces alone leaves no ink, so there is nothing to judge.
            if (l.ink.empty()) continue;
        } else if (dynamic_cast<const Slider*>(item.widget)) {
            l.face = Color(0.22f, 0.24f, 0.28f, 1.0f);  // its track
            // With this shape Behind counts both the track's colour and what lies under it.
            l.shape = Shape::Circle;                    // does not paint its whole rectangle
        } else {
            continue;
        }
        layers.push_back(std::move(l));
    }
    return layers;
}

std::string Describe(const GameObject& go) { return go.Path(); }

}  // namespace

// Alpha is not read, so a translucent colour has to be mixed with its background by Over first.
float ReadabilityCheck::Luminance(const Color& c) {
    auto linear = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

// The order of the arguments does not matter. The ratio runs from 1 for equal luminance to 21 for
// black on white, which is 1.05 / 0.05.
float ReadabilityCheck::Contrast(const Color& a, const Color& b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Renders the line once for each size and keeps the box. A failure throws before anything is
// stored, so a later call tries again.
SDL_Rect ReadabilityCheck::Ink(const std::string& line, int px) {
    auto key = std::make_pair(px, line);
    if (auto it = ink_.find(key); it != ink_.end()) return it->second;
    SDL_Surface* s = TTF_RenderUTF8_Blended(fonts_.Font(px), line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) throw SdlError("TTF_RenderUTF8_Blended");
    // In this format the bytes lie in the order R, G, B, A on any machine, so the scan below finds
    // alpha at offset 3.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) throw SdlError("SDL_ConvertSurfaceFormat");
    // Starts inside out, so the first ink pixel sets all four edges, and x1 still at -1 afterwards
    // means there was none.
    int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            if (row[x * 4 + 3] >= kInkAlpha) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // Both edges are ink pixels, hence the 1 added: columns 3 to 12 are 10 wide.
    SDL_Rect r = x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return ink_[key] = r;
}

std::vector<ReadabilityCheck::Problem> ReadabilityCheck::Check() {
    std::vector<Layer> layers = Layers([this](const std::string& line, int px) { return Ink(line, px); }, fonts_);
    SDL_FRect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    std::vector<Problem> problems;
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& t = layers[i];
        if (!t.text) continue;
        // Wholly under an image drawn later: behind a pop-up, not on show.
        bool behind = false;
        // Frames are left out because their middle is open and a text inside one stays visible.
        for (size_t j = i + 1; j < layers.size() && !behind; ++j)
            if (!layers[j].text && layers[j].shape != Shape::Frame)
                for (const SDL_FRect& ink : t.ink) behind = behind || Holds(layers[j].rect, ink);
        if (behind) continue;

        // Two texts need a little air between them to read as two.
        float gap = std::max(2.0f, kTextGap * static_cast<float>(t.px));
        // A set, so that a fault shared by several lines of one text is reported once.
        std::set<std::string> found;
        bool inactive = Inactive(*t.go);
        // The full rectangle, before any scroll view cuts it; ink that fits here but not in t.rect
        // is cut by the view.
        SDL_FRect own = InterfaceView::WindowRect(*t.go);
        for (const SDL_FRect& ink : t.ink) {
            if (!Holds(own, ink))
                found.insert(
                    fmt::format("does not fit its rectangle: ink {:.0f}x{:.0f} at {:.0f},{:.0f} in {:.0f}x{:.0f} "
                                "at {:.0f},{:.0f}",
                                ink.w, ink.h, ink.x, ink.y, own.w, own.h, own.x, own.y));
            if (!Holds(screen, ink)) found.insert("runs off the screen");
            if (!Holds(t.rect, ink) && Holds(own, ink)) found.insert("is cut by its scroll view");
            // Layers drawn after the text. Pairs of texts are compared only here, so each pair is
            // met once, from the text drawn first.
            for (size_t j = i + 1; j < layers.size(); ++j) {
                const Layer& l = layers[j];
                if (l.text) {
                    // The other ink is grown by the gap. At a size of 20 pixels the gap is 3, and
                    // as Overlap forgives 1, lines side by side are reported when less than 2
                    // pixels apart.
                    for (const SDL_FRect& other : l.ink)
                        if (Overlap(Grown(other, gap), ink))
                            found.insert(fmt::format("overlaps or touches the text {} (\"{}\")", Describe(*l.go),
                                                     l.go->GetComponent<Text>()->text()));
                } else if (Overlap(l.rect, ink) && (l.shape != Shape::Frame || OnFrame(l, ink))) {
                    found.insert("is covered by " + Describe(*l.go));
                }
            }
            for (size_t j = 0; j < i; ++j) {
                const Layer& l = layers[j];
                // Layers drawn before the text matter only where they still show; the edge of a
                // panel hidden by an opaque one is no fault.
                if (l.text || !Overlap(l.rect, ink) || !ShowsAt(layers, j, i, ink)) continue;
                if (l.shape == Shape::Frame) {
                    if (OnFrame(l, ink)) found.insert("runs over the frame " + Describe(*l.go));
                } else if (!Holds(l.rect, ink)) {
                    // The ink meets the face but is not held by it, so it straddles the edge.
                    found.insert("runs over the edge of " + Describe(*l.go));
                }
                if (l.mark && Overlap(*l.mark, ink)) found.insert("runs over the symbol of " + Describe(*l.go));
            }
            // The entries point into layers, which must not change while they are in use.
            std::vector<Seen> seen;
            Behind(layers, i, ink, seen);
            const Seen* worst = nullptr;
            // The highest ratio there is, so worst stays null when no background gives less, and
            // nothing is reported.
            float lowest = 21.0f;
            for (const Seen& s : seen) {
                if (!s.layer) {
                    found.insert("has nothing of the interface behind it (the city shows through)");
                    continue;
                }
                // A translucent text is mixed with each background first, as its colour on screen
                // depends on what lies behind.
                float ratio = Contrast(Over(t.textColour, s.colour), s.colour);
                if (ratio < lowest) lowest = ratio, worst = &s;
            }
            // An inactive button's label is excused from contrast alone; the findings on fit and
            // overlap still stand.
            if (worst && lowest < kMinContrast && !inactive)
                found.insert(fmt::format("contrast {:.2f}:1 against {}", lowest, Describe(*worst->layer->go)));
        }
        for (const std::string& what : found)
            problems.push_back({t.go->Path(), t.go->GetComponent<Text>()->text(), what});
    }
    return problems;
}

}  // namespace cd::app
