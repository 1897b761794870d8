#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"
#include "ui/windows/navigation_button.h"

namespace UI::Windows {

class Window;

// The bar above the menu windows: money and the balance of map fragments or car parts, the title
// of the current window, and its four section buttons with the current section highlighted.
class Navigation : public cd::Component {
public:
    // Scene-configured.
    cd::Ref<cd::Text> moneyText;
    cd::Ref<cd::GameObject> mapCollectablesObject;
    cd::Ref<cd::Text> mapCollectablesText;
    cd::Ref<cd::GameObject> carCollectablesObject;
    cd::Ref<cd::Text> carCollectablesText;
    cd::Ref<cd::Text> titleText;
    cd::Ref<NavigationButton> garage;
    cd::Ref<NavigationButton> modeselection;
    cd::Ref<NavigationButton> settings;
    cd::Ref<NavigationButton> shop;

    void OnEnable() override;
    void OnDisable() override;

    // The three balances, with the culture's digit grouping.
    void UpdateUserData();
    // Title, highlighted button and counter of the window just shown. The in-game window has no
    // bar: for it this throws a not-implemented error.
    void UpdateNavigationBar(Window* next);
    // Opens the window whose WindowType value is itemId, then lets an interstitial through if due.
    void OnNavigationButtonClick(int itemId);

    template <class V>
    void Reflect(V& v) {
        v("moneyText", moneyText);
        v("mapCollectablesObject", mapCollectablesObject);
        v("mapCollectablesText", mapCollectablesText);
        v("carCollectablesObject", carCollectablesObject);
        v("carCollectablesText", carCollectablesText);
        v("titleText", titleText);
        v("garage", garage);
        v("modeselection", modeselection);
        v("settings", settings);
        v("shop", shop);
    }
};

}  // namespace UI::Windows
