#pragma once

#include "platform/core/component.h"

namespace UI::Windows {

// Opens the menu on the garage, whatever was chosen in the city before, and takes the loading
// window away two seconds later.
class Menu : public cd::Component {
public:
    static constexpr float kHideLoadingSeconds = 2.0f;

    void Start() override;
};

}  // namespace UI::Windows
