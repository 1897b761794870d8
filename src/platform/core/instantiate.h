#pragma once

#include "platform/core/game_object.h"

namespace cd {

// A copy of a scene object with its components and children, as if its subtree had been saved as
// an object template and instanced: every scene-configured field is copied, references to objects
// inside the copied tree point at their copies, references to anything else stay as they were.
// Run-time state that no field holds (listeners, routines) is not copied. The copy goes under the
// parent, or among the roots of the original's scene, and awakes there if it is active.
// Throws std::logic_error for a component whose type scene files do not know (one added in code
// without CD_REGISTER_COMPONENT).
GameObject* Instantiate(GameObject& original, GameObject* parent = nullptr);

}  // namespace cd
