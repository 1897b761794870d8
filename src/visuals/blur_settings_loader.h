#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/bloom.h"
#include "visuals/blur_settings.h"

// Sits beside a camera's bloom effect: switches the effect off at the lowest quality level and
// gives it the parameters "Blur Settings" lists for the active scene, once the asset has loaded.
class BlurSettingsLoader : public cd::Component {
public:
    cd::Ref<cd::Bloom> bloom;
    std::shared_ptr<const BlurSettings> config;

    void Awake() override;

private:
    void Apply(const BlurSettings::Settings* settings);
};
