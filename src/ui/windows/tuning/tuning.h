#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/ui/button.h"
#include "platform/ui/page_scroll_view.h"
#include "platform/ui/text.h"
#include "ui/windows/tuning/receipt_texts.h"
#include "ui/windows/tuning/tab_controller.h"

namespace Game {
class Car;
}

namespace UI::Windows::Tuning {

class ColorPickerButton;

// The tuning panel of the garage, for the car on display. Tabs 0 to 2 add the next engine,
// transmission or chassis level from the page the level pager rests on to the receipt; tab 3
// previews a colour on the model and adds it. Applying pays the receipt and writes the levels and
// the colour into the car's record, in one change of the profile before it is saved.
class Tuning : public cd::Component {
public:
    enum TabIndex { kEngine = 0, kTransmission = 1, kChassis = 2, kColor = 3 };

    // Scene-configured.
    TabController tabController;
    std::vector<cd::Ref<ColorPickerButton>> colorPickerButtons;  // position = colour id
    std::vector<cd::Ref<cd::Text>> levelTexts;                   // position = level
    cd::Ref<cd::PageScrollView> pageScroller;
    ReceiptTexts receiptTexts;
    cd::Ref<cd::Button> resetButton;
    cd::Ref<cd::Button> addButton;
    cd::Ref<cd::Button> cancelButton;
    cd::Ref<cd::Button> applyButton;

    int car = 0;  // the id of the car being tuned
    int currColor = 0;

    ::Game::Car& Car() const;

    // An empty receipt for the car, its applied colour selected and previewed.
    void Show(int id);
    void SelectColor(int id);
    void UpdateInfo();
    void AddToReceipt();
    void ResetReceipt();
    void Apply();

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("tabController", tabController);
        v("colorPickerButtons", colorPickerButtons);
        v("levelTexts", levelTexts);
        v("pageScroller", pageScroller);
        v("receiptTexts", receiptTexts);
        v("resetButton", resetButton);
        v("addButton", addButton);
        v("cancelButton", cancelButton);
        v("applyButton", applyButton);
    }
};

}  // namespace UI::Windows::Tuning
