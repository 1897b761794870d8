/*
 * Aligns the block of lines as a whole vertically, then each line by its own width, stepping down
 * one line height at a time.
 */
#include "app/window/text_placement.h"

#include <algorithm>
#include <cmath>

#include "app/window/font_cache.h"
#include "app/window/interface_view.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"

namespace cd::app {

TextPlacement TextPlacement::Of(const Text& text, FontCache& fonts) {
    TextPlacement placed;
    SDL_FRect r = InterfaceView::WindowRect(*text.gameObject());
    int size = text.fontSizeUsed();
    placed.px = text.PixelSize(size);
    std::vector<std::string> lines = text.Lines(size);
    float skip = fonts.LineHeight(placed.px);
    float height = static_cast<float>(TTF_FontHeight(fonts.Font(placed.px)));
    float block = skip * static_cast<float>(lines.size());
    int anchor = static_cast<int>(text.alignment());
    // The alignment counts along rows of three: 5 gives row 1, column 2, so middle right.
    int row = anchor / 3, column = anchor % 3;  // upper, middle, lower; left, centre, right
    // A block taller than the rectangle spills out: height 50 and block 70 start a middle row 10
    // pixels above r.y.
    float y = row == 0 ? r.y : row == 1 ? r.y + (r.h - block) * 0.5f : r.y + r.h - block;
    for (std::string& line : lines) {
        float w = fonts.LineWidth(line, placed.px);
        float x = column == 0 ? r.x : column == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
        // Only the stored corner is rounded; y keeps its fraction, so rounding does not add up
        // down the lines.
        placed.lines.push_back({std::move(line), {std::round(x), std::round(y), w, height}});
        y += skip;
    }
    return placed;
}

}  // namespace cd::app
