#pragma once

#include "platform/core/component.h"

namespace cd {

class GameObject;

// The root of a piece of user interface. A window is shown exactly when its canvas is enabled:
// whatever sits on a disabled canvas, or below one, is neither drawn nor tapped, though its
// objects stay active and their components keep running.
class Canvas : public Component {
public:
    ~Canvas() override;

    // True when a disabled canvas on the object or on one of its parents hides it.
    static bool HiddenAt(const GameObject* go);

    // Enabled, active in the hierarchy and not hidden by a canvas above.
    bool isShown() const;
};

}  // namespace cd
