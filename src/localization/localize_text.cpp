/*
 * Fills a Text widget with the string of a localisation key. Enabling subscribes to the
 * language-change event and then runs the same update that each later event triggers, until
 * disabling unsubscribes.
 */
#include "localization/localize_text.h"

#include <stdexcept>

#include "localization/localizator.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/device/culture.h"
#include "platform/ui/text.h"

CD_REGISTER_COMPONENT(LocalizeText);

void LocalizeText::OnEnable() {
    Localization::Localizator::OnLanguageChange.Subscribe(this, &LocalizeText::Localize);
    Localize();
}

// A hidden label keeps its old text until it is shown again (OnEnable localises it then).
void LocalizeText::OnDisable() { Localization::Localizator::OnLanguageChange.Unsubscribe(this); }

void LocalizeText::Localize() {
    std::string text = Localization::Localizator::GetString(key);
    // Case rules depend on the culture: in Turkish a small i becomes a dotted capital, in English
    // a plain one.
    if (toUpper) text = cd::Culture::Current().ToUpper(text);
    auto* widget = GetComponent<cd::Text>();
    if (!widget) throw std::logic_error("LocalizeText on '" + gameObject()->name() + "' has no Text to write to");
    widget->SetText(std::move(text));
}
