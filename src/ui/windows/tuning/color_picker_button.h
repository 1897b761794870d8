#pragma once

#include "platform/core/component.h"
#include "platform/ui/button.h"

namespace UI::Windows::Tuning {

class Tuning;

// A paint swatch of the tuning panel: a tap selects and previews its colour; its border marks the
// selected colour and its check mark the applied one.
class ColorPickerButton : public cd::Component {
public:
    // Scene-configured.
    cd::Ref<cd::GameObject> border;
    cd::Ref<cd::GameObject> checkMark;

    int id = 0;  // the colour id
    cd::Ref<cd::Button> button;
    cd::Ref<Tuning> tuning;

    // Shows colour `id` of car `carId`.
    void Assign(int carId, int id, bool selected, bool applied);

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("border", border);
        v("checkMark", checkMark);
    }

private:
    void Bind();
};

}  // namespace UI::Windows::Tuning
