#pragma once

#include "platform/core/component.h"

namespace UI {

// A button for development builds only: elsewhere it removes its own object. It does nothing yet
// when tapped; it marks where developer tools will go.
class DebugButton : public cd::Component {
public:
    void Awake() override;
};

}  // namespace UI
