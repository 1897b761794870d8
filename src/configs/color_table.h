#pragma once

#include <vector>

#include "platform/render/color.h"

namespace Configs {

// A car's paint colours, indexed by colour id.
struct ColorTable {
    static constexpr const char* kKind = "ColorTable";

    std::vector<cd::Color> colors;

    template <class V>
    void Reflect(V& v) {
        v("colors", colors);
    }
};

}  // namespace Configs
