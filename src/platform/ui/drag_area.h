#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace cd {

// A surface the player drags on. It raises onBeginDrag, then onDrag with the pointer's movement
// in screen pixels since the last event (+x right, +y up), then onEndDrag. Other components
// listen to it; the front-end (or a test) feeds it the gestures. Gestures are ignored while it is
// not shown (disabled, inactive or under a disabled canvas); disabling it in the middle of a drag
// ends the drag.
class DragArea : public Component {
public:
    ~DragArea() override;

    Event<> onBeginDrag;
    Event<glm::vec2> onDrag;
    Event<> onEndDrag;

    // Each returns whether it was taken: a drag begins once, moves and ends only while begun.
    bool BeginDrag();
    bool Drag(const glm::vec2& deltaPixels);
    bool EndDrag();
    bool dragging() const { return dragging_; }

    void OnDisable() override;

private:
    bool Accepts() const;

    bool dragging_ = false;
};

}  // namespace cd
