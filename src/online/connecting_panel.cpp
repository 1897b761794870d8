/*
 * Animates the loading line by writing the text for the current dot count and then stepping it, so
 * a new count shows on the next update.
 */
#include "online/connecting_panel.h"

#include "platform/core/component_registry.h"
#include "ui/windows/loading_dots.h"

namespace Game {

ConnectingPanel::~ConnectingPanel() = default;

void ConnectingPanel::UpdateLoading() {
    if (loadingText) loadingText->SetText(UI::Windows::LoadingDotsText(dotsCount));
    UI::Windows::StepLoadingDots(lastDots, dotsCount, dotsMaxCount, dotsDelay);
}

void ConnectingPanel::Update() { UpdateLoading(); }

CD_REGISTER_COMPONENT(ConnectingPanel);

}  // namespace Game
