/*
 * Awake starts an asynchronous load and returns; the completion callback later picks the active
 * scene's entry and copies it to the bloom effect through Apply. Until then, and when the asset,
 * the scene or its entry is absent, the effect keeps its own values.
 */
#include "visuals/blur_settings_loader.h"

#include "platform/core/component_registry.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "platform/render/quality_settings.h"

CD_REGISTER_COMPONENT(BlurSettingsLoader);

void BlurSettingsLoader::Awake() {
    bloom = GetComponent<cd::Bloom>();
    // The reference is kept, so a switched-off effect still receives its parameters.
    if (bloom && cd::QualitySettings::GetQualityLevel() == 0) bloom->SetEnabled(false);
    auto request = cd::Resources::LoadAsync<BlurSettings>(BlurSettings::AssetName);
    request->OnCompleted([self = cd::Ref<BlurSettingsLoader>(this)](cd::AsyncOperation& done) {
        if (!self) return;  // the camera went before the asset came
        // A broken asset is no worse than a missing one here: the effect keeps its own values.
        if (!done.error().empty()) cd::Log::Warningf("BlurSettingsLoader: {}", done.error());
        auto& loaded = static_cast<cd::Resources::Request<BlurSettings>&>(done).asset;
        if (!loaded) return;
        self->config = loaded;
        // Looked up on completion, not in Awake, so the entry belongs to the scene active at that
        // moment.
        cd::Scene* scene = cd::SceneManager::GetActiveScene();
        self->Apply(scene ? self->config->GetSettings(scene->name()) : nullptr);
    });
}

void BlurSettingsLoader::Apply(const BlurSettings::Settings* settings) {
    if (!settings || !bloom) return;
    bloom->SetThreshold(settings->threshold);
    bloom->SetIntensity(settings->intensity);
    bloom->SetBlurSize(settings->blurSize);
    bloom->SetBlurIterations(settings->blurIterations);
}
