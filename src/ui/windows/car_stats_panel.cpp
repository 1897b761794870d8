#include "ui/windows/car_stats_panel.h"

#include <algorithm>

#include "configs/car_stats.h"
#include "localization/localizator.h"
#include "platform/core/component_registry.h"
#include "platform/core/log.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(CarStatsPanel);

namespace {

// The authored figure with its unit in the player's language: "165 km/h" reads "165 км/ч" in
// Russian. A unit the tables do not name, or a figure without one ("7/10"), stays as authored.
std::string Localised(const std::string& value) {
    size_t space = value.rfind(' ');
    if (space == std::string::npos) return value;
    std::string unit = value.substr(space + 1);
    auto keys = Localization::Localizator::GetKeys();
    if (std::find(keys.begin(), keys.end(), unit) == keys.end()) return value;
    return value.substr(0, space + 1) + Localization::Localizator::GetString(unit);
}

}  // namespace

void CarStatsPanel::UpdateInfo(int id) {
    auto stats = Configs::CarStats::Load(id);
    if (!stats) cd::Log::Warningf("car {} has no statistics", id);
    auto show = [](const cd::Ref<cd::Text>& text, const std::string* value) {
        if (text) text->SetText(value ? Localised(*value) : std::string());
    };
    show(speed, stats ? &stats->speed : nullptr);
    show(power, stats ? &stats->power : nullptr);
    show(control, stats ? &stats->control : nullptr);
    show(braking, stats ? &stats->braking : nullptr);
}

}  // namespace UI::Windows
