/*
 * Evens out the font size of a group of texts, once from Start: one pass finds the smallest size
 * in use, a second caps the group at it, so sizes 30, 24 and 28 give a cap of 24.
 */
#include "ui/windows/tuning/font_size_regulator.h"

#include <limits>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace UI::Windows::Tuning {

CD_REGISTER_COMPONENT(FontSizeRegulator);

void FontSizeRegulator::Start() { StartCoroutine(Regulate()); }

cd::Routine FontSizeRegulator::Regulate() {
    co_await cd::NextFrame();
    int smallest = std::numeric_limits<int>::max();
    for (auto& text : texts) {
        if (!text) continue;
        int used = text->fontSizeUsed();
        cd::Log::Infof("FontSizeRegulator: {} {} (smallest so far {})", text->gameObject()->name(), used,
                       smallest == std::numeric_limits<int>::max() ? used : smallest);
        smallest = std::min(smallest, used);
    }
    // The starting value is still there when no text could be measured, and it must not become a
    // cap.
    if (smallest == std::numeric_limits<int>::max()) co_return;
    for (auto& text : texts)
        if (text) text->SetMaxSize(smallest);
}

}  // namespace UI::Windows::Tuning
