#pragma once

#include "platform/core/component.h"
#include "platform/core/json_reader.h"

namespace Game {

// Creates the on-screen touch controls at its own pose when created, then removes itself.
class MobileControlsSpawner : public cd::Component {
public:
    ~MobileControlsSpawner() override;

    cd::TemplateRef controlsTemplate;  // scene-configured

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("controlsTemplate", controlsTemplate);
    }
};

}  // namespace Game
