#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

namespace cd {
class Text;
}

namespace cd::app {

class FontCache;

// Where a text's lines are drawn: the size in window pixels and each line's box (window pixels,
// y down; its width as the font measures the line, its height the font's), placed by the text's
// alignment in its rectangle. The window draws the lines there and the readability check measures
// them there, so the two cannot disagree.
struct TextPlacement {
    struct Line {
        std::string text;
        SDL_FRect box;
    };
    int px = 0;
    std::vector<Line> lines;

    static TextPlacement Of(const Text& text, FontCache& fonts);
};

}  // namespace cd::app
