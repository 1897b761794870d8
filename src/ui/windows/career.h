#pragma once

#include "platform/core/json_reader.h"
#include "ui/windows/window.h"

namespace UI::Windows {

// The career list: one row per track in id order, rebuilt each time the window opens, so a track
// finished in a city shows as finished, and the next one as open, on the way back.
class Career : public Window {
public:
    // Scene-configured.
    cd::TemplateRef trackDetailsTemplate;  // one row, carrying a CareerTrackDetails
    cd::Ref<cd::GameObject> content;       // where the rows go

    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Career; }

    template <class V>
    void Reflect(V& v) {
        Window::Reflect(v);
        v("trackDetailsTemplate", trackDetailsTemplate);
        v("content", content);
    }

protected:
    void OnShow() override;
    void OnHide() override {}
};

}  // namespace UI::Windows
