#pragma once

#include <glm/glm.hpp>

#include "platform/core/ref.h"

namespace cd {
class Button;
class DragArea;
class Slider;
}  // namespace cd

namespace cd::app {

// The mouse or a finger on the interface, in window pixels (y down), fed into the toolkit's event
// path (EventSystem), the one the scripted player taps through. A press holds the button under it
// pressed, and lifting it over that button again is a tap at that point; a press on a slider sets
// it and the slider follows the pointer; a press that moves a few pixels becomes a drag of the
// drag area under it, and then taps nothing.
class Pointer {
public:
    void Down(glm::vec2 window);
    void Move(glm::vec2 window);
    void Up(glm::vec2 window);
    bool down() const { return down_; }
    // Whether the last release tapped a button that fired.
    bool fired() const { return fired_; }

    // Window pixels (y down) to the interface's screen pixels (y up).
    static glm::vec2 ToScreen(glm::vec2 window);

private:
    bool down_ = false;
    glm::vec2 from_{0.0f}, last_{0.0f};
    Ref<Button> button_;
    Ref<Slider> slider_;
    Ref<DragArea> drag_;
    bool dragging_ = false;
    bool fired_ = false;
};

}  // namespace cd::app
