/*
 * Keeps the run's quality level as an index into a fixed list of names and announces changes.
 */
#include "platform/render/quality_settings.h"

#include <algorithm>

#include "platform/core/app_static.h"

namespace cd {
namespace {

const std::vector<std::string> kNames = {"Low", "Medium", "High"};
AppStatic<int> g_level{static_cast<int>(kNames.size()) - 1};

}  // namespace

const std::vector<std::string>& QualitySettings::names() { return kNames; }

int QualitySettings::GetQualityLevel() { return g_level; }

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
    level = std::clamp(level, 0, levelCount() - 1);
    if (level == *g_level) return;
    // Stored before the event, so listeners reading the level get the new one. A request for 7 is
    // clamped to 2.
    g_level = level;
    levelChanged.Invoke(level, applyExpensiveChanges);
}

}  // namespace cd
