/*
 * Copies SDL's error text at construction, before later calls replace it.
 */
#include "app/window/sdl_error.h"

#include <SDL2/SDL.h>

namespace cd::app {

SdlError::SdlError(const std::string& what) : std::runtime_error(what + ": " + SDL_GetError()) {}

}  // namespace cd::app
