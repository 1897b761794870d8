/*
 * Switches between tabs on a button's click or a direct call, storing the position first, then
 * raising onTabChanged, then updating tints and pages.
 */
#include "ui/windows/tuning/tab_controller.h"

#include "platform/core/game_object.h"

namespace UI::Windows::Tuning {

void TabController::Init(const cd::Object* owner) {
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].button) tabs[i].button->onClick.Subscribe(owner, [this, i] { SelectTab(i); });
    if (!tabs.empty()) SelectTab(0);
}

void TabController::SelectTab(const Tab& tab) {
    // Compares addresses, so only a reference to an element of tabs selects; a copy matches
    // nothing.
    for (size_t i = 0; i < tabs.size(); ++i)
        if (&tabs[i] == &tab) SelectTab(i);
}

void TabController::SelectTab(size_t position) {
    // Stored before the event because the tuning panel's listener reads CurrentTab.
    currentTab_ = static_cast<int>(position);
    onTabChanged.Invoke();
    for (size_t i = 0; i < tabs.size(); ++i) {
        bool selected = i == position;
        if (tabs[i].button && tabs[i].button->image())
            tabs[i].button->image()->SetColor(selected ? activeColor : defaultColor);
        if (tabs[i].tabPage) tabs[i].tabPage->SetActive(selected);
    }
}

}  // namespace UI::Windows::Tuning
