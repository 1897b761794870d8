/*
 * Holds one screen size per run, which the getters read and SetResolution replaces.
 */
#include "platform/render/screen.h"

#include <fmt/format.h>

#include <glm/glm.hpp>
#include <stdexcept>

#include "platform/core/app_static.h"

namespace cd {
namespace {

AppStatic<glm::ivec2> g_size{glm::ivec2(1920, 1080)};

}  // namespace

int Screen::width() { return g_size->x; }
int Screen::height() { return g_size->y; }

void Screen::SetResolution(int width, int height) {
    // Checked before the assignment, so a refused size such as 0x1080 leaves the old one in place.
    if (width < 1 || height < 1)
        throw std::invalid_argument(
            fmt::format("screen size {}x{}: both sides must be at least 1 pixel", width, height));
    g_size = glm::ivec2(width, height);
}

}  // namespace cd
