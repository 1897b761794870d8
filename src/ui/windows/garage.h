#pragma once

#include <vector>

#include "platform/core/json_reader.h"
#include "platform/core/ref.h"
#include "platform/ui/button.h"
#include "ui/windows/window.h"

namespace Game {
class Car;
}

namespace UI::Windows {

class CarStatsPanel;
class GarageSelectable;
class GarageUnlocks;
namespace Tuning {
class Tuning;
}

// The garage, the first window of the menu: one car model at a time in the showroom, browsed
// with the arrows or the strip of thumbnails, its statistics, and by the car's state its unlock
// offer, its rented view or the select and tuning actions. A model's place in `cars` is its car
// id, so the car configurations are listed in id order from 0.
class Garage : public Window {
public:
    // One model per car, made when the garage is created; empty where a car has no model.
    std::vector<cd::Ref<cd::GameObject>> cars;

    // Scene-configured.
    cd::Ref<cd::GameObject> spawnPoint;
    // The scene gives the first three cars' thumbnails; the garage copies the first for the rest.
    std::vector<cd::Ref<GarageSelectable>> selectables;
    cd::Ref<cd::Button> left;
    cd::Ref<cd::Button> right;
    cd::Ref<cd::GameObject> selectPanel;
    cd::Ref<cd::GameObject> lockedPanel;
    cd::Ref<cd::GameObject> rewardedActivePanel;
    cd::Ref<cd::GameObject> activePanel;
    cd::Ref<cd::GameObject> tuningPanel;
    cd::Ref<::UI::Windows::Tuning::Tuning> tuning;
    cd::Ref<CarStatsPanel> carStatsPanel;
    std::vector<cd::Ref<GarageUnlocks>> garageUnlocks;

    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Garage; }

    // The car on display.
    int Index() const { return index; }
    bool IsTuning() const { return isTuning; }
    ::Game::Car& car() const;

    // Shows the car with that id and refreshes every panel.
    void ShowCar(int nextIndex);
    void ShowNext();
    void ShowPrevious();
    // Makes the car on display the profile's car and moves on to the mode selection. The select
    // button sits only in the panels of available cars.
    void Run();
    // To the city map.
    void Cancel();
    // Opens and closes the tuning panel for the car on display.
    void Tuning();
    void CancelTuning();

    // Makes the models and the missing thumbnails, after the window's own set-up.
    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        Window::Reflect(v);
        v("spawnPoint", spawnPoint);
        v("selectables", selectables);
        v("left", left);
        v("right", right);
        v("selectPanel", selectPanel);
        v("lockedPanel", lockedPanel);
        v("rewardedActivePanel", rewardedActivePanel);
        v("activePanel", activePanel);
        v("tuningPanel", tuningPanel);
        v("tuning", tuning);
        v("carStatsPanel", carStatsPanel);
        v("garageUnlocks", garageUnlocks);
    }

protected:
    // Opens on the profile's car.
    void OnShow() override;
    void OnHide() override {}

private:
    void AddModel(int carId, const cd::TemplateRef* model);
    void AddThumbnail(int carId);

    int index = 0;
    bool isTuning = false;
};

}  // namespace UI::Windows
