/*
 * Polls the least download progress each frame and shows it.
 */
#include "assets/download_indicator.h"

#include "asset_bundles/asset_bundle_loader.h"
#include "platform/core/component_registry.h"
#include "platform/device/culture.h"

void DownloadIndicator::Update() {
    float p = AssetBundleLoading::AssetBundleLoader::MinProgress().value_or(0.0f);
    // Both ends are excluded: 0 also stands for no download, so one that has not advanced yet
    // stays hidden.
    bool shown = p > 0.0f && p < 1.0f;
    if (loaderObject) loaderObject->SetActive(shown);
    if (!shown) return;
    if (slider) slider->SetValue(p);
    if (label) label->SetText(cd::Culture::Current().Format(p, "P1"));
}

CD_REGISTER_COMPONENT(DownloadIndicator);
