#pragma once

#include "platform/core/component.h"

namespace cd {

class GameObject;

// The root of a piece of user interface. A window is shown exactly when its canvas is enabled:
// whatever sits on a disabled canvas, or below one, is neither drawn nor tapped, though its
// objects stay active and their components keep running.
//
// A canvas with no canvas above it is drawn as a whole, over the canvases of lower sortingOrder
// (equal ones in scene order); a canvas inside another is drawn in its place in the hierarchy.
class Canvas : public Component {
public:
    ~Canvas() override;

    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    template <class V>
    void Reflect(V& v) {
        v("sortingOrder", sortingOrder_);
    }

    // True when a disabled canvas on the object or on one of its parents hides it.
    static bool HiddenAt(const GameObject* go);

    // Enabled, active in the hierarchy and not hidden by a canvas above.
    bool isShown() const;

    // Joins the canvas layout (CanvasLayout).
    void Awake() override;

private:
    int sortingOrder_ = 0;
};

}  // namespace cd
