#pragma once

#include <glm/glm.hpp>

#include "platform/ui/rect_transform.h"

namespace cd {

class Canvas;
class GameObject;

// Lays out the interface for the screen as it is now: every root canvas (one with no canvas
// above it) is scaled and placed as its CanvasScaler says (a default one when it has none), so
// that world positions below it are screen pixels (a root canvas that its scene put away from the
// origin keeps that offset, scaled with it), and every anchored RectTransform below it is
// placed in its parent's rectangle. It runs late in every frame (after LateUpdate), and for a
// canvas's tree when the canvas awakes; so what is drawn
// and what a tap hits between two frames always agree, headless or in a window.
class CanvasLayout {
public:
    struct Fit {
        float scale = 1.0f;
        glm::vec2 origin{0.0f};  // screen pixels of the canvas's (0, 0)
        Rect area;               // the whole screen in the canvas's units
    };

    // Every root canvas of the loaded scenes.
    static void Apply();
    // The tree of the root canvas above (or at) this canvas.
    static void Apply(const Canvas& canvas);
    // How the root canvas fits the screen now.
    static Fit FitOf(const Canvas& root);
    // The canvas with no canvas above it at or above the object, or null.
    static Canvas* RootCanvasOf(const GameObject& go);

    // A canvas that has awoken: laid out now and late in every frame from then on.
    static void Register(Canvas& canvas);
};

}  // namespace cd
