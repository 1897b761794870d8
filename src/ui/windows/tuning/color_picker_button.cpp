/*
 * Connects a paint swatch to the tuning panel above it: a click passes the swatch's id to
 * SelectColor, and the panel calls Assign to refresh the id, marks and tint.
 */
#include "ui/windows/tuning/color_picker_button.h"

#include "configs/car_data.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "ui/windows/tuning/tuning.h"
#include "utils/configs/config_loader.h"

namespace UI::Windows::Tuning {

CD_REGISTER_COMPONENT(ColorPickerButton);

void ColorPickerButton::Awake() { Bind(); }

void ColorPickerButton::Bind() {
    tuning = GetComponentInParent<Tuning>();
    button = GetComponent<cd::Button>();
    if (button)
        button->onClick.Subscribe(this, [this] {
            // The id is read at the click, so a later Assign needs no new listener.
            if (tuning) tuning->SelectColor(id);
        });
}

void ColorPickerButton::Assign(int carId, int colorId, bool selected, bool applied) {
    // The panel may assign before this swatch's object was first active.
    if (!button || !tuning) {
        // Bind subscribes again, so the old listener goes first; otherwise one click would select
        // the colour twice.
        if (button) button->onClick.Unsubscribe(this);
        Bind();
    }
    id = colorId;
    if (border) border->SetActive(selected);
    if (checkMark) checkMark->SetActive(applied);
    auto data = Utils::Configs::ConfigLoader::Load<Configs::CarData>(carId);
    if (button && button->image() && data) button->image()->SetColor(data->GetColor(colorId));
}

}  // namespace UI::Windows::Tuning
