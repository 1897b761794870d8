#pragma once

#include <glm/glm.hpp>

#include "platform/core/ref.h"

namespace cd {
class Button;
class Component;
class DragArea;
class GameObject;
class Slider;
}  // namespace cd

namespace cd::app {

// The mouse or a finger on the interface, in window pixels (y down). A press lands on the topmost
// shown widget under the point (in draw order) and goes to the first button, slider or drag area
// on that object or above it: a button is held pressed and taps (Button::Click) when the pointer
// is lifted over it again; a slider follows the pointer along its length; a drag area gets the
// gesture once the pointer has moved a few pixels. So a covered or hidden button takes nothing.
class Pointer {
public:
    void Down(glm::vec2 window);
    void Move(glm::vec2 window);
    void Up(glm::vec2 window);
    // A press and release at one point; true when a button fired.
    bool Tap(glm::vec2 window);
    bool down() const { return down_; }

    // The object of the topmost shown widget under the point, or null.
    static GameObject* HitAt(glm::vec2 window);

private:
    void SlideTo(glm::vec2 window);

    bool down_ = false;
    glm::vec2 from_{0.0f}, last_{0.0f};
    Ref<Button> button_;
    Ref<Slider> slider_;
    Ref<DragArea> drag_;
    bool dragging_ = false;
    bool fired_ = false;
};

}  // namespace cd::app
