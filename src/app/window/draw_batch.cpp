/*
 * Breaks each shape down into coloured triangles, gathered in one vertex list until Flush() hands
 * them to a PaintList. Quad() and Ellipse() build on Triangle(), and the remaining shapes build on
 * those two. Triangles keep the order of the calls, so a shape that should cover another has to be
 * added after it.
 */
#include "app/window/draw_batch.h"

#include <algorithm>
#include <cmath>

namespace cd::app {

SDL_Color ToSdl(const Color& c) {
    // Clamping first keeps an out-of-range colour from wrapping round in the byte; 0.5 becomes
    // 128.
    auto u8 = [](float f) { return static_cast<Uint8>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return {u8(c.r), u8(c.g), u8(c.b), u8(c.a)};
}

void DrawBatch::Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const Color& color) {
    SDL_Color sc = ToSdl(color);
    vertices_.push_back({{a.x, a.y}, sc, {0, 0}});
    vertices_.push_back({{b.x, b.y}, sc, {0, 0}});
    vertices_.push_back({{c.x, c.y}, sc, {0, 0}});
}

void DrawBatch::Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, const Color& color) {
    // The split runs from a to c, so the corners must follow the outline in turn, either way
    // round.
    Triangle(a, b, c, color);
    Triangle(a, c, d, color);
}

void DrawBatch::Rect(float x, float y, float w, float h, const Color& color) {
    Quad({x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, color);
}

void DrawBatch::Box(glm::vec2 centre, glm::vec2 up, glm::vec2 size, const Color& color) {
    // With y down, an up of (0, -1) gives a right of (1, 0). The length of up scales both sides,
    // so a unit vector gives exactly size.
    glm::vec2 right{-up.y, up.x};
    glm::vec2 u = up * (size.y * 0.5f), r = right * (size.x * 0.5f);
    Quad(centre + u - r, centre + u + r, centre - u + r, centre - u - r, color);
}

void DrawBatch::Disc(glm::vec2 centre, float radius, const Color& color, int segments) {
    Ellipse(centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f, color, segments);
}

void DrawBatch::Ellipse(float x, float y, float w, float h, const Color& color, int segments) {
    // A fan from the first corner: two triangles fewer than from the centre, and the software
    // renderer's cost goes by the triangle.
    glm::vec2 c{x + w * 0.5f, y + h * 0.5f};
    auto corner = [&](int i) {
        float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / static_cast<float>(segments);
        return glm::vec2{c.x + std::cos(a) * w * 0.5f, c.y + std::sin(a) * h * 0.5f};
    };
    glm::vec2 first = corner(0), prev = corner(1);
    // 16 segments make 14 triangles; fewer than three draw nothing.
    for (int i = 2; i < segments; ++i) {
        glm::vec2 p = corner(i);
        Triangle(first, prev, p, color);
        prev = p;
    }
}

void DrawBatch::Line(glm::vec2 a, glm::vec2 b, float width, const Color& color) {
    glm::vec2 d = b - a;
    float len = glm::length(d);
    // Two equal points have no direction, and the division below would be by zero.
    if (len <= 0.0f) return;
    // Half the width to each side: from (0, 0) to (10, 0) at width 4, n is (0, 2). The ends stay
    // flat at a and b.
    glm::vec2 n = glm::vec2(-d.y, d.x) / len * (width * 0.5f);
    Quad(a + n, b + n, b - n, a - n, color);
}

void DrawBatch::Flush(PaintList& out) {
    out.Triangles(vertices_);
    // Emptied so that the next Flush() does not hand over the same triangles again.
    vertices_.clear();
}

}  // namespace cd::app
