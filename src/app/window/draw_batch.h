#pragma once

#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <vector>

#include "app/window/paint_list.h"
#include "platform/render/color.h"

namespace cd::app {

// Flat-coloured triangles gathered over a frame and handed to the renderer in one call, so a
// city of thousands of pick-ups costs one draw. Points are window pixels (y down).
class DrawBatch {
public:
    void Clear() { vertices_.clear(); }
    void Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const Color& color);
    // Four corners in order round the edge.
    void Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, const Color& color);
    void Rect(float x, float y, float w, float h, const Color& color);
    // A box of the given size centred on `centre`, its sides along `up` (unit) and its normal.
    void Box(glm::vec2 centre, glm::vec2 up, glm::vec2 size, const Color& color);
    void Disc(glm::vec2 centre, float radius, const Color& color, int segments = 12);
    void Ellipse(float x, float y, float w, float h, const Color& color, int segments = 24);
    // A thick line from a to b.
    void Line(glm::vec2 a, glm::vec2 b, float width, const Color& color);
    size_t triangles() const { return vertices_.size() / 3; }
    // Hands the triangles to the list and empties the batch.
    void Flush(PaintList& out);

private:
    std::vector<SDL_Vertex> vertices_;
};

SDL_Color ToSdl(const Color& c);

}  // namespace cd::app
