#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/color.h"

namespace cd::app {

// A picture made on the target that draws a paint list (a text line's pixels).
class PaintTexture {
public:
    virtual ~PaintTexture() = default;
    int width = 0, height = 0;
};

class PaintList;

// What plays paint lists onto the window: SDL's 2D renderer or the OpenGL view's interface pass.
class PaintTarget {
public:
    virtual ~PaintTarget() = default;
    // A texture of an RGBA surface; null when the target cannot make one.
    virtual std::unique_ptr<PaintTexture> MakeTexture(SDL_Surface* surface) = 0;
    virtual void Play(const PaintList& list) = 0;
};

// The flat part of a frame (the 2D city, the interface) as a list of commands in window pixels,
// y down: recorded first, drawn afterwards by a target. Recording first lets the window tell an
// unchanged frame from its fingerprint and skip drawing it again.
class PaintList {
public:
    enum class Kind : uint8_t { Clear, Blend, Triangles, Clip, Copy, Hook };
    struct Command {
        Kind kind;
        bool on = false;    // Blend; Clip: a rectangle is given
        Color color{0.0f};  // Clear
        SDL_Rect rect{};    // Clip
        SDL_FRect to{};     // Copy
        SDL_Color tint{};   // Copy
        PaintTexture* texture = nullptr;
        size_t first = 0, count = 0;  // Triangles: vertices
        int hook = 0;                 // Hook: the caller's own step, drawn by the target's owner
    };

    void Reset();
    void Clear(const Color& color);
    void Blend(bool on);
    void Triangles(const std::vector<SDL_Vertex>& vertices);
    void Clip(const SDL_Rect* rect);
    void Copy(PaintTexture* texture, const SDL_FRect& to, SDL_Color tint);
    // A place in the list where the target's owner draws something of its own (the garage's car
    // in 3D, between the backdrop and the rest of the interface).
    void Hook(int id);

    const std::vector<Command>& commands() const { return commands_; }
    const std::vector<SDL_Vertex>& vertices() const { return vertices_; }
    // A fingerprint of everything recorded: equal lists draw the same picture.
    uint64_t Fingerprint() const;

private:
    std::vector<Command> commands_;
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace cd::app
