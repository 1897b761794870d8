/*
 * Switches one shared overlay on and off through its canvas. The static calls reach it by
 * instance, which is set while the component is enabled.
 */
#include "ui/windows/shop/shop_pop_up.h"

#include "platform/core/component_registry.h"

namespace UI::Windows::Shop {

CD_REGISTER_COMPONENT(ShopPopUp);

void ShopPopUp::Awake() {
    for (auto& b : closeButtons)
        if (b) b->onClick.Subscribe(this, [] { Hide(); });
    canvas = GetComponent<cd::Canvas>();
}

void ShopPopUp::OnEnable() { instance = this; }

void ShopPopUp::OnDisable() {
    // Only the current holder clears it, so another pop-up enabled in the meantime stays
    // reachable.
    if (instance == this) instance = nullptr;
}

void ShopPopUp::Show() {
    if (instance && instance->canvas) instance->canvas->SetEnabled(true);
}

void ShopPopUp::Hide() {
    if (instance && instance->canvas) instance->canvas->SetEnabled(false);
    if (!OnHide.Empty()) OnHide.Invoke();
}

bool ShopPopUp::IsShown() { return instance && instance->canvas && instance->canvas->isShown(); }

}  // namespace UI::Windows::Shop
