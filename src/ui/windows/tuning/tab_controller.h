#pragma once

#include <vector>

#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/render/color.h"
#include "platform/ui/button.h"

namespace UI::Windows::Tuning {

// One tab of the strip: its button and the page it shows, if it has one of its own.
struct Tab {
    cd::Ref<cd::GameObject> tabPage;
    cd::Ref<cd::Button> button;

    template <class V>
    void Reflect(V& v) {
        v("tabPage", tabPage);
        v("button", button);
    }
};

// The tuning panel's strip of tabs: exactly one is selected, its button tinted and its page shown.
class TabController {
public:
    // Scene-configured.
    cd::Color activeColor{0.0f, 1.0f, 0.0f, 1.0f};
    cd::Color defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<Tab> tabs;
    // Raised by every selection, before the buttons and pages follow it.
    cd::Event<> onTabChanged;

    int CurrentTab() const { return currentTab_; }

    // Binds every tab's button to its selection (the listeners belong to `owner`) and selects the
    // first tab.
    void Init(const cd::Object* owner);
    void SelectTab(const Tab& tab);
    void SelectTab(size_t position);

    template <class V>
    void Reflect(V& v) {
        v("activeColor", activeColor);
        v("defaultColor", defaultColor);
        v("tabs", tabs);
    }

private:
    int currentTab_ = 0;
};

}  // namespace UI::Windows::Tuning
