/*
 * Keeps the bar in step with the profile, the current window and the language through three
 * subscriptions held while it is enabled. A profile change redraws the balances, a window change
 * redraws the title, highlight and counter, and a language switch redraws the title alone. Section
 * buttons call in with a window id, and the bar itself is redrawn through the window change event.
 */
#include "ui/windows/navigation.h"

#include <stdexcept>

#include "ads/interstitial_timer.h"
#include "game/game_data.h"
#include "localization/localizator.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/device/culture.h"
#include "ui/windows/window.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(Navigation);

namespace {

void Highlight(const cd::Ref<NavigationButton>& button, bool on) {
    if (button) button->Item().SetIsActive(on);
}

void ShowObject(const cd::Ref<cd::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

void Navigation::OnEnable() {
    ::Game::GameData::CurrentProfile().OnChange.Subscribe(this, [this] { UpdateUserData(); });
    Window::OnChange.Subscribe(this, &Navigation::UpdateNavigationBar);
    // The title is a localised text: a switch of language shows at once, not at the next window.
    Localization::Localizator::OnLanguageChange.Subscribe(this, [this] {
        // The language may change before any window is current, in which case there is no title to
        // redraw.
        if (Window* current = Window::CurrentWindow(); current && titleText) titleText->SetText(current->Title());
    });
    // The subscription reports only later changes, so the balances are drawn once here.
    UpdateUserData();
}

// The callbacks hold this object, so each subscription made in OnEnable is dropped here under the
// same key.
void Navigation::OnDisable() {
    ::Game::GameData::CurrentProfile().OnChange.Unsubscribe(this);
    Window::OnChange.Unsubscribe(this);
    Localization::Localizator::OnLanguageChange.Unsubscribe(this);
}

void Navigation::UpdateUserData() {
    const cd::Culture& culture = cd::Culture::Current();
    ::Game::PlayerProfile& profile = ::Game::GameData::CurrentProfile();
    // N0 groups the digits and prints no decimals: 12500 reads 12,500 in an English culture.
    if (moneyText) moneyText->SetText(culture.Format(profile.Money(), "N0"));
    if (mapCollectablesText) mapCollectablesText->SetText(culture.Format(profile.CityStorage().TotalMapCount(), "N0"));
    if (carCollectablesText) carCollectablesText->SetText(culture.Format(profile.CityStorage().TotalCarCount(), "N0"));
}

void Navigation::UpdateNavigationBar(Window* next) {
    if (titleText) titleText->SetText(next->Title());
    // All highlights and both counters are cleared first, so each case names only what it turns
    // on. Settings and shop therefore show neither counter.
    for (auto* b : {&garage, &modeselection, &settings, &shop}) Highlight(*b, false);
    ShowObject(mapCollectablesObject, false);
    ShowObject(carCollectablesObject, false);
    switch (next->WindowType()) {
        // These four windows form one section, so going from the map to career keeps the same
        // button lit.
        case WindowType::Map:
        case WindowType::Career:
        case WindowType::ModeSelection:
        case WindowType::Multiplayer:
            ShowObject(mapCollectablesObject, true);
            Highlight(modeselection, true);
            break;
        case WindowType::Garage:
            ShowObject(carCollectablesObject, true);
            Highlight(garage, true);
            break;
        case WindowType::Settings:
            Highlight(settings, true);
            break;
        case WindowType::Shop:
            Highlight(shop, true);
            break;
        // By now the title is set and the highlights are cleared, so the bar stays in that state
        // when this throws.
        default:
            throw std::logic_error("the navigation bar has no section for the " +
                                   std::string(ToString(next->WindowType())) + " window (not implemented)");
    }
}

void Navigation::OnNavigationButtonClick(int itemId) {
    // The cast accepts any number, so itemId has to be the value of a WindowType.
    Window::ShowWindow(static_cast<WindowType>(itemId));
    if (InterstitialTimer::Instance) InterstitialTimer::Instance->ShowInterstitialIfReady();
}

}  // namespace UI::Windows
