#pragma once

#include <glm/glm.hpp>

namespace cd {

// A colour as red, green, blue and alpha, each 0 to 1. It is glm's vec4 (r, g, b, a alias x, y,
// z, w), so records and scene files read and write it as a list of four numbers: [1, 0.5, 0, 1].
using Color = glm::vec4;

namespace colors {
inline constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color grey{0.5f, 0.5f, 0.5f, 1.0f};
}  // namespace colors

}  // namespace cd
