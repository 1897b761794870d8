#pragma once

namespace cd {

// The size of the game's screen in pixels. Headless runs have no display, so this is a setting:
// 1920 x 1080 at the start of every run until the front-end (or a test) sets another.
class Screen {
public:
    static int width();
    static int height();
    // Both sides must be at least one pixel; anything else throws std::invalid_argument.
    static void SetResolution(int width, int height);
};

}  // namespace cd
