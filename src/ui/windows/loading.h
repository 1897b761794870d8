#pragma once

#include <limits>

#include "platform/core/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace UI::Windows {

// Covers the screen while the game starts and while a city loads; shows the progress of the
// content downloads and "Loading" with cycling dots. Shown exactly while its canvas is enabled.
class Loading : public cd::Component {
public:
    cd::Ref<cd::Canvas> _canvas;
    cd::Ref<cd::Slider> slider;
    cd::Ref<cd::Text> loadingText;
    cd::Ref<cd::Text> nameText;
    float dotsDelay = 0.2f;
    // Real time of the last dot step; the lowest value makes the first shown frame step at once.
    float lastDots = std::numeric_limits<float>::lowest();
    int dotsCount = 0;
    int dotsMaxCount = 3;

    void Show();
    void Hide();
    bool IsShown() const;

    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("_canvas", _canvas);
        v("slider", slider);
        v("loadingText", loadingText);
        v("nameText", nameText);
        v("dotsDelay", dotsDelay);
        v("dotsMaxCount", dotsMaxCount);
    }
};

}  // namespace UI::Windows
