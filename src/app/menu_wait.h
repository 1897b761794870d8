#pragma once

namespace cd::app {

// A scripted player turns to the menu only once it has stood a moment: it has just been put up.
class MenuWait {
public:
    // Call once a frame while waiting; true from the frame the menu has stood long enough.
    bool Stood() { return InMenu() && ++frames_ >= kFrames; }
    // The menu is the active scene.
    static bool InMenu();

private:
    static constexpr int kFrames = 60;
    int frames_ = 0;
};

}  // namespace cd::app
