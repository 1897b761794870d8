#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/ui/button.h"

namespace UI {

// Opens a web address set in the scene, in the player's browser.
class UrlButton : public cd::Component {
public:
    std::string url;             // scene-configured
    cd::Ref<cd::Button> button;  // scene-configured

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("url", url);
        v("button", button);
    }
};

}  // namespace UI
