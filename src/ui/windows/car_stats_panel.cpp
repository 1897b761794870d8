/*
 * Copies one car's authored statistics into four text fields, looking them up anew on each call.
 */
#include "ui/windows/car_stats_panel.h"

#include "configs/car_stats.h"
#include "platform/core/component_registry.h"
#include "platform/core/log.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(CarStatsPanel);

void CarStatsPanel::UpdateInfo(int id) {
    auto stats = Configs::CarStats::Load(id);
    if (!stats) cd::Log::Warningf("car {} has no statistics", id);
    // A null value clears the field, so a car without statistics does not keep the figures of the
    // car shown before.
    auto show = [](const cd::Ref<cd::Text>& text, const std::string* value) {
        if (text) text->SetText(value ? *value : std::string());
    };
    show(speed, stats ? &stats->speed : nullptr);
    show(power, stats ? &stats->power : nullptr);
    show(control, stats ? &stats->control : nullptr);
    show(braking, stats ? &stats->braking : nullptr);
}

}  // namespace UI::Windows
