#pragma once

#include <epoxy/gl.h>

#include <functional>

#include "app/window/gl_program.h"
#include "app/window/paint_list.h"

namespace cd::app {

// Plays paint lists with OpenGL onto the framebuffer bound now: the interface over the 3D view.
// Text lines are textures drawn pixel for pixel (nearest filtering at whole-pixel places), so they
// stay as crisp as the 2D renderer's.
class GlPaintTarget : public PaintTarget {
public:
    GlPaintTarget();
    ~GlPaintTarget() override;

    std::unique_ptr<PaintTexture> MakeTexture(SDL_Surface* surface) override;
    void Play(const PaintList& list) override;

    // The drawable's size in pixels, set before Play.
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Called for each Hook command, between the commands around it.
    std::function<void(int)> onHook;
    // Draw calls of the last Play.
    int drawCalls() const { return drawCalls_; }

private:
    void Draw(const SDL_Vertex* vertices, size_t count, GLuint texture);

    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0, white_ = 0;
    int width_ = 1, height_ = 1;
    int drawCalls_ = 0;
};

}  // namespace cd::app
