/*
 * Drives the loading window from its per-frame Update, which does nothing while the canvas is
 * disabled. Each shown frame copies the bundle loader's progress and current bundle name into the
 * widgets, draws the dots, then steps them. The two dots functions keep no state of their own: the
 * caller passes in its timer and count.
 */
#include "ui/windows/loading.h"

#include <algorithm>
#include <string>

#include "asset_bundles/asset_bundle_loader.h"
#include "localization/localizator.h"
#include "platform/core/component_registry.h"
#include "platform/core/time.h"
#include "ui/windows/loading_dots.h"

namespace UI::Windows {

void Loading::Show() {
    if (_canvas) _canvas->SetEnabled(true);
}

void Loading::Hide() {
    if (_canvas) _canvas->SetEnabled(false);
}

bool Loading::IsShown() const { return _canvas && _canvas->enabled(); }

void Loading::Update() {
    if (!IsShown()) return;
    using AssetBundleLoading::AssetBundleLoader;
    if (slider) slider->SetValue(AssetBundleLoader::MinProgress().value_or(0.0f));
    if (nameText) nameText->SetText(AssetBundleLoader::CurrentLoadingAssetBundle());
    if (loadingText) loadingText->SetText(LoadingDotsText(dotsCount));
    StepLoadingDots(lastDots, dotsCount, dotsMaxCount, dotsDelay);
}

std::string LoadingDotsText(int dotsCount) {
    return Localization::Localizator::GetString("Loading") +
           std::string(static_cast<size_t>(std::max(0, dotsCount)), '.');
}

void StepLoadingDots(float& lastDots, int& dotsCount, int dotsMaxCount, float dotsDelay) {
    auto now = static_cast<float>(cd::Time::realtimeSinceStartup());
    // With a delay of 0.2 and a maximum of 3, the count runs 0, 1, 2, 3, 0. A long frame still
    // gives one step, because the timer restarts from now.
    if (now > lastDots + dotsDelay) {
        lastDots = now;
        dotsCount = dotsCount + 1 > dotsMaxCount ? 0 : dotsCount + 1;
    }
}

CD_REGISTER_COMPONENT(Loading);

}  // namespace UI::Windows
