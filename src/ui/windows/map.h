#pragma once

#include "ui/windows/window.h"

namespace UI::Windows {

class MapCityDetails;

// The city map: a marker per city, drawn active when the city is available, and the details of
// the city last chosen, from where it is entered or unlocked.
class Map : public Window {
public:
    cd::Ref<MapCityDetails> mapCityDetails;  // scene-configured

    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Map; }

    // Shows the details of the city.
    void ChooseItem(int id);

    template <class V>
    void Reflect(V& v) {
        Window::Reflect(v);
        v("mapCityDetails", mapCityDetails);
    }

protected:
    // Refreshes every city marker.
    void OnShow() override;
    void OnHide() override {}
};

}  // namespace UI::Windows
