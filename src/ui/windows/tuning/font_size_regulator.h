#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace UI::Windows::Tuning {

// Gives a group of best-fit texts (the tab labels) one common size: the smallest any of them fits
// at, a frame after they were first laid out.
class FontSizeRegulator : public cd::Component {
public:
    std::vector<cd::Ref<cd::Text>> texts;  // scene-configured

    void Start() override;

    template <class V>
    void Reflect(V& v) {
        v("texts", texts);
    }

private:
    cd::Routine Regulate();
};

}  // namespace UI::Windows::Tuning
