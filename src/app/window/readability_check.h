#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/color.h"

namespace cd::app {

class FontCache;

// Whether the interface as it is laid out now can be read: every shown text is measured where the
// window draws it (TextPlacement), by the ink of its glyphs in the bundled font, against the
// widgets drawn with it (EventSystem::Widgets, in draw order, as the window draws them: SpriteLook
// and the images' colours). A text is not readable when its ink leaves its rectangle, the screen
// or its scroll view; runs over the edge of an image below it or over an image's symbol; is
// partly covered by an image, or overlaps or nearly touches another text; or reads under 4.5:1 (WCAG) against a colour
// seen behind it (the city behind a see-through face counts as anything from black to white, and a text with nothing of
// the interface behind it is not readable on every street). A text wholly under an image drawn later (behind a pop-up's
// dim) is not on show and is left alone; the label of a button that takes no tap now needs no contrast (as WCAG asks
// none of inactive controls).
class ReadabilityCheck {
public:
    static constexpr float kMinContrast = 4.5f;

    struct Problem {
        std::string path;  // the text's object
        std::string text;
        std::string what;  // one line: what is wrong, with the object it meets
    };

    explicit ReadabilityCheck(FontCache& fonts) : fonts_(fonts) {}

    std::vector<Problem> Check();

    // WCAG 2: the relative luminance of an sRGB colour and the contrast ratio of two (1 to 21).
    static float Luminance(const Color& c);
    static float Contrast(const Color& a, const Color& b);

private:
    // The ink of a line drawn at the size: the bounding box of its glyphs' pixels, from the line
    // box's top-left corner; empty for a line of spaces.
    SDL_Rect Ink(const std::string& line, int px);

    FontCache& fonts_;
    std::map<std::pair<int, std::string>, SDL_Rect> ink_;
};

}  // namespace cd::app
