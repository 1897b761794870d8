#pragma once

#include <SDL2/SDL.h>

#include "app/window/paint_list.h"

namespace cd::app {

// Plays paint lists with SDL's 2D renderer (the 2D view).
class SdlPaintTarget : public PaintTarget {
public:
    explicit SdlPaintTarget(SDL_Renderer* renderer) : renderer_(renderer) {}

    std::unique_ptr<PaintTexture> MakeTexture(SDL_Surface* surface) override;
    void Play(const PaintList& list) override;

private:
    SDL_Renderer* renderer_;
};

}  // namespace cd::app
