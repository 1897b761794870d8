#pragma once

#include "platform/core/component.h"
#include "platform/core/json_reader.h"

namespace Game {

// Creates the interface of a city scene when created: the driving interface, then the track
// interface when a career track was asked for, else the free-ride interface.
class Spawner : public cd::Component {
public:
    ~Spawner() override;

    // Scene-configured templates.
    cd::TemplateRef VehicleCanvas;
    cd::TemplateRef GameUI;
    cd::TemplateRef TrackUI;

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("VehicleCanvas", VehicleCanvas);
        v("GameUI", GameUI);
        v("TrackUI", TrackUI);
    }
};

}  // namespace Game
