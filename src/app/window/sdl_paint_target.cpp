/*
 * Replays a recorded paint list on an SDL renderer, command by command in recorded order. Clip and
 * blend commands set renderer state that holds for the commands after them. Textures made here
 * come back as the targets of copy commands, so a list must be played by the renderer that made
 * its textures.
 */
#include "app/window/sdl_paint_target.h"

#include "app/window/draw_batch.h"
#include "app/window/sdl_error.h"

namespace cd::app {
namespace {

struct SdlTexture : PaintTexture {
    SDL_Texture* texture = nullptr;
    ~SdlTexture() override { SDL_DestroyTexture(texture); }
};

}  // namespace

std::unique_ptr<PaintTexture> SdlPaintTarget::MakeTexture(SDL_Surface* surface) {
    auto t = std::make_unique<SdlTexture>();
    t->texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!t->texture) throw SdlError("SDL_CreateTextureFromSurface");
    // Kind::Blend sets only the renderer's draw blend mode, which copies ignore, so the texture
    // needs its own.
    SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
    t->width = surface->w;
    t->height = surface->h;
    return t;
}

void SdlPaintTarget::Play(const PaintList& list) {
    using Kind = PaintList::Kind;
    for (const PaintList::Command& c : list.commands()) {
        switch (c.kind) {
            case Kind::Clear: {
                SDL_Color g = ToSdl(c.color);
                SDL_SetRenderDrawColor(renderer_, g.r, g.g, g.b, g.a);
                SDL_RenderClear(renderer_);
                break;
            }
            case Kind::Blend:
                SDL_SetRenderDrawBlendMode(renderer_, c.on ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                break;
            case Kind::Triangles:
                // Unindexed: with first 6 and count 3, vertices 6 to 8 make one triangle.
                if (SDL_RenderGeometry(renderer_, nullptr, list.vertices().data() + c.first, static_cast<int>(c.count),
                                       nullptr, 0) != 0)
                    throw SdlError("SDL_RenderGeometry");
                break;
            case Kind::Clip:
                SDL_RenderSetClipRect(renderer_, c.on ? &c.rect : nullptr);
                break;
            case Kind::Copy: {
                auto* t = static_cast<SdlTexture*>(c.texture)->texture;
                // Both mods stay on the texture, so they are set for every copy; otherwise the
                // last tint would carry over.
                SDL_SetTextureColorMod(t, c.tint.r, c.tint.g, c.tint.b);
                SDL_SetTextureAlphaMod(t, c.tint.a);
                SDL_RenderCopyF(renderer_, t, nullptr, &c.to);
                break;
            }
            case Kind::Hook:
                break;
        }
    }
    // The clip outlives the list and would cut off whatever is drawn next.
    SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace cd::app
