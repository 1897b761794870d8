/*
 * Replays a recorded list of 2D commands as OpenGL calls, using one shader, one vertex buffer and
 * one vertex layout. Plain triangles and textured copies go through the same Draw: the plain ones
 * sample a one-pixel white texture, so no shader switch is needed. Play sets up its own GL state
 * first and sets it up again after each hook, since the hook draws with state of its own. The
 * constructor, the destructor and all drawing need the GL context to be current, and SetSize must
 * come before Play, because the size feeds both the shader and the clip.
 */
#include "app/window/gl_paint_target.h"

#include <stdexcept>

namespace cd::app {
namespace {

// Maps window pixels with y down to clip space with y up. For a size of 800 x 600, (0, 0) becomes
// (-1, 1), (400, 300) the centre and (800, 600) becomes (1, -1). There is no version line here
// because GlProgram puts one in front.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
uniform vec2 size;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = color;
    vUv = uv;
    gl_Position = vec4(position.x / size.x * 2.0 - 1.0, 1.0 - position.y / size.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec4 vColor;
in vec2 vUv;
uniform sampler2D image;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(image, vUv);
}
)";

struct GlTexture : PaintTexture {
    // Zero until MakeTexture fills it in; glDeleteTextures ignores zero, so an object dropped
    // early does no harm.
    GLuint id = 0;
    ~GlTexture() override { glDeleteTextures(1, &id); }
};

// Leaves the new texture bound and the caller owning its name. The rows are read with the row
// length set at the time of the call, 0 meaning that they are w pixels long.
GLuint MakeTextureFrom(const void* rgba, int w, int h) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
}

}  // namespace

GlPaintTarget::GlPaintTarget() {
    program_.Build("interface", kVertex, kFragment);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(SDL_Vertex),
                          reinterpret_cast<void*>(offsetof(SDL_Vertex, position)));
    glEnableVertexAttribArray(1);
    // Normalised: the colour bytes 0 .. 255 reach the shader as 0 .. 1, which the multiplication
    // in the fragment shader relies on.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SDL_Vertex),
                          reinterpret_cast<void*>(offsetof(SDL_Vertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(SDL_Vertex),
                          reinterpret_cast<void*>(offsetof(SDL_Vertex, tex_coord)));
    glBindVertexArray(0);
    const uint32_t white = 0xffffffffu;
    white_ = MakeTextureFrom(&white, 1, 1);
}

GlPaintTarget::~GlPaintTarget() {
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

std::unique_ptr<PaintTexture> GlPaintTarget::MakeTexture(SDL_Surface* surface) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) throw std::runtime_error(std::string("SDL_ConvertSurfaceFormat: ") + SDL_GetError());
    auto t = std::make_unique<GlTexture>();
    // Rows are packed as GL reads them only when the pitch is the width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    t->id = MakeTextureFrom(rgba->pixels, rgba->w, rgba->h);
    // The row length is global state: left set, it would skew the next upload, such as one that
    // counts on tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    t->width = rgba->w;
    t->height = rgba->h;
    SDL_FreeSurface(rgba);
    return t;
}

// Expects the state set by begin in Play: program, vertex array and buffer bound. Each call
// replaces the buffer's whole content, so drawing always starts at vertex 0, and the vertices may
// be a temporary array.
void GlPaintTarget::Draw(const SDL_Vertex* vertices, size_t count, GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(SDL_Vertex)), vertices, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    ++drawCalls_;
}

void GlPaintTarget::Play(const PaintList& list) {
    using Kind = PaintList::Kind;
    drawCalls_ = 0;
    // Everything the drawing needs except blending and clipping, which the commands change and
    // which are therefore tracked separately below. Alpha has its own source factor of ONE, so
    // covering an opaque pixel keeps it opaque: 0.5 over 1 gives 0.5 + 1 * 0.5 = 1.
    auto begin = [&] {
        glViewport(0, 0, width_, height_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        program_.Use();
        glUniform2f(program_["size"], static_cast<float>(width_), static_cast<float>(height_));
        glUniform1i(program_["image"], 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    };
    begin();
    // Copies of the current blend and clip state, kept so that they can be put back after a hook.
    bool blend = true, scissor = false;
    SDL_Rect clip{};
    glEnable(GL_BLEND);
    for (const PaintList::Command& c : list.commands()) {
        switch (c.kind) {
            case Kind::Clear:
                // glClear obeys the scissor test, so a clip that is on limits the clear too.
                glClearColor(c.color.r, c.color.g, c.color.b, c.color.a);
                glClear(GL_COLOR_BUFFER_BIT);
                break;
            case Kind::Blend:
                blend = c.on;
                blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
                break;
            case Kind::Triangles:
                Draw(list.vertices().data() + c.first, c.count, white_);
                break;
            case Kind::Clip:
                scissor = c.on;
                clip = c.rect;
                if (c.on) {
                    glEnable(GL_SCISSOR_TEST);
                    // GL counts the scissor box from the bottom edge. In a target 600 high, a clip
                    // at y 100 with height 50 starts at 600 - 150 = 450.
                    glScissor(c.rect.x, height_ - (c.rect.y + c.rect.h), c.rect.w, c.rect.h);
                } else {
                    glDisable(GL_SCISSOR_TEST);
                }
                break;
            case Kind::Copy: {
                const SDL_FRect& r = c.to;
                SDL_Color t = c.tint;
                // Two triangles sharing the diagonal from top left to bottom right. The surface's
                // first row was uploaded first, so v = 0 belongs to the top edge.
                SDL_Vertex q[6] = {
                    {{r.x, r.y}, t, {0, 0}}, {{r.x + r.w, r.y}, t, {1, 0}},       {{r.x + r.w, r.y + r.h}, t, {1, 1}},
                    {{r.x, r.y}, t, {0, 0}}, {{r.x + r.w, r.y + r.h}, t, {1, 1}}, {{r.x, r.y + r.h}, t, {0, 1}}};
                // The cast is unchecked: the texture in the command must be one that MakeTexture
                // of this class returned.
                Draw(q, 6, static_cast<GlTexture*>(c.texture)->id);
                break;
            }
            case Kind::Hook:
                if (onHook) {
                    // The hook is not cut by the interface's clip; the clip in force comes back
                    // afterwards from the saved rectangle. With no hook set, the command is
                    // skipped and the state stays as it is.
                    glDisable(GL_SCISSOR_TEST);
                    onHook(c.hook);
                    begin();
                    blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
                    if (scissor) {
                        glEnable(GL_SCISSOR_TEST);
                        glScissor(clip.x, height_ - (clip.y + clip.h), clip.w, clip.h);
                    }
                }
                break;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

}  // namespace cd::app
