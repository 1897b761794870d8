/*
 * Registers ShopWindow as a component; it runs on ProfileWindow's behaviour.
 */
#include "ui/windows/shop/shop_window.h"

#include "platform/core/component_registry.h"

namespace UI::Windows::Shop {

CD_REGISTER_COMPONENT(ShopWindow);

}  // namespace UI::Windows::Shop
