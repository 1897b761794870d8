#pragma once

#include <vector>

namespace Configs {

// A car's tuning prices: color[i] buys paint colour i; the other lists give the price of each
// upgrade level, indexed by the level (level 0 is where every car starts, so its price is 0).
struct CarUpgradePrices {
    static constexpr const char* kKind = "CarUpgradePrices";

    std::vector<int> color;
    std::vector<int> engine;
    std::vector<int> transmission;
    std::vector<int> chassis;

    template <class V>
    void Reflect(V& v) {
        v("color", color);
        v("engine", engine);
        v("transmission", transmission);
        v("chassis", chassis);
    }
};

}  // namespace Configs
