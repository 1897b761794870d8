#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

// A small progress display for content downloads: shown only while one is under way.
class DownloadIndicator : public cd::Component {
public:
    cd::Ref<cd::Text> label;
    cd::Ref<cd::Slider> slider;
    cd::Ref<cd::GameObject> loaderObject;

    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("label", label);
        v("slider", slider);
        v("loaderObject", loaderObject);
    }
};
