/*
 * Records a frame's drawing as commands in call order, plus one vertex pool that the triangle
 * commands share. Triangles appends to the pool and its command keeps only a range of it, so Reset
 * empties both together. Fingerprint hashes what has been recorded so far, so it speaks for the
 * frame only once the recording is complete.
 */
#include "app/window/paint_list.h"

namespace cd::app {
namespace {

// FNV-1a over raw bytes: the commands and vertices are plain data without padding gaps that
// matter (each command is written field by field).
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        // Takes the value's own bytes, so a pointer counts by its address and not by what it
        // points to.
        Add(&v, sizeof v);
    }
};

}  // namespace

void PaintList::Reset() {
    commands_.clear();
    vertices_.clear();
}

void PaintList::Clear(const Color& color) {
    Command c{Kind::Clear};
    c.color = color;
    commands_.push_back(c);
}

void PaintList::Blend(bool on) {
    Command c{Kind::Blend};
    c.on = on;
    commands_.push_back(c);
}

void PaintList::Triangles(const std::vector<SDL_Vertex>& vertices) {
    if (vertices.empty()) return;
    // Runs of triangles with nothing between them join into one draw.
    if (!commands_.empty() && commands_.back().kind == Kind::Triangles) {
        // The last command's range ends where the pool ends, so new vertices simply extend it: 6
        // vertices and then 3 give one command with first 0 and count 9.
        commands_.back().count += vertices.size();
    } else {
        Command c{Kind::Triangles};
        // Read before the insert below, while the size is still the index of the first new vertex.
        c.first = vertices_.size();
        c.count = vertices.size();
        commands_.push_back(c);
    }
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
}

void PaintList::Clip(const SDL_Rect* rect) {
    Command c{Kind::Clip};
    c.on = rect != nullptr;
    if (rect) c.rect = *rect;
    commands_.push_back(c);
}

void PaintList::Copy(PaintTexture* texture, const SDL_FRect& to, SDL_Color tint) {
    if (!texture) return;
    Command c{Kind::Copy};
    // Only the pointer is kept, so the texture must live until the list has been played.
    c.texture = texture;
    c.to = to;
    c.tint = tint;
    commands_.push_back(c);
}

void PaintList::Hook(int id) {
    Command c{Kind::Hook};
    c.hook = id;
    commands_.push_back(c);
}

uint64_t PaintList::Fingerprint() const {
    Fnv f;
    for (const Command& c : commands_) {
        f.Add(c.kind);
        switch (c.kind) {
            case Kind::Clear:
                f.Add(c.color);
                break;
            case Kind::Blend:
                f.Add(c.on);
                break;
            case Kind::Clip:
                f.Add(c.on);
                f.Add(c.rect);
                break;
            case Kind::Copy:
                f.Add(c.texture);
                f.Add(c.to);
                f.Add(c.tint);
                break;
            case Kind::Triangles:
                f.Add(c.first);
                f.Add(c.count);
                break;
            case Kind::Hook:
                f.Add(c.hook);
                break;
        }
    }
    for (const SDL_Vertex& v : vertices_) {
        f.Add(v.position);
        f.Add(v.color);
    }
    return f.h;
}

}  // namespace cd::app
