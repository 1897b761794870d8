#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Configs {
class CarData;
class CityData;
}  // namespace Configs

namespace UI::Windows {

class Garage;
class GarageUnlocks;
class MapCityDetails;

// Confirms one rewarded video towards a city's or a car's six-hour unlock: shows how many of the
// needed videos were watched, plays one, counts it, starts the rental once the count reaches the
// cost, and redraws the view behind it. The scene sets which view it serves by filling one of
// its two window references.
class RewardPopup : public cd::Component {
public:
    // Scene-configured.
    cd::Ref<cd::Text> rewardsCountText;
    cd::Ref<cd::Button> startButton;
    cd::Ref<cd::Button> cancelButton;
    cd::Ref<MapCityDetails> detailsWindow;
    cd::Ref<Garage> garageWindow;
    std::vector<cd::Ref<GarageUnlocks>> garageUnlocks;

    int currentId = 0;
    std::shared_ptr<const Configs::CityData> city;
    std::shared_ptr<const Configs::CarData> car;

    // Opens the pop-up for the city or car with that id.
    void Show(int id);
    // Opens it for the city or car its view shows now: what the view's video option is bound to.
    void ShowForCurrent();
    void Cancel();
    void StartVideo();

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("rewardsCountText", rewardsCountText);
        v("startButton", startButton);
        v("cancelButton", cancelButton);
        v("detailsWindow", detailsWindow);
        v("garageWindow", garageWindow);
        v("garageUnlocks", garageUnlocks);
    }

private:
    void VideoWatched();
};

}  // namespace UI::Windows
