/*
 * Finds a scene's entry by linear search; the returned pointer refers into SceneSettings and needs
 * it unchanged.
 */
#include "visuals/blur_settings.h"

#include "utils/configs/config_loader.h"

CD_REGISTER_CONFIG(BlurSettings);

const BlurSettings::Settings* BlurSettings::GetSettings(std::string_view name) const {
    for (const Settings& s : SceneSettings)
        if (s.Scene == name) return &s;
    return nullptr;
}
