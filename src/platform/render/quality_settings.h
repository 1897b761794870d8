#pragma once

#include <string>
#include <vector>

#include "platform/core/event.h"

namespace cd {

// The graphics quality levels, lowest first: "Low", "Medium", "High". A run starts at the highest
// level; the settings window puts the player's choice into effect. The names double as
// localisation keys, so they never change with the language.
class QualitySettings {
public:
    static const std::vector<std::string>& names();
    static int levelCount() { return static_cast<int>(names().size()); }

    static int GetQualityLevel();
    // Out-of-range levels are clamped to the list. Raises levelChanged when the level changes.
    // Expensive changes (anti-aliasing and the like) have nothing to switch yet; the flag is passed on.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);

    // (new level, applyExpensiveChanges)
    static inline StaticEvent<int, bool> levelChanged;
};

}  // namespace cd
