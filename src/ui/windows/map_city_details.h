#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace Configs {
class CityData;
}
namespace Game {
class City;
}

namespace UI::Windows {

// The details of one city on the map: its picture, what the player has found there, and the run
// button of an available city or the unlock offer of a locked one (money or map fragments for
// good, rewarded videos for six hours). The payment and what it buys are one change of the
// profile before it is saved.
class MapCityDetails : public cd::Component {
public:
    // Scene-configured.
    cd::Ref<cd::Image> image;
    cd::Ref<cd::GameObject> lockImage;
    cd::Ref<cd::Text> timerText;
    cd::Ref<cd::Text> cameras;
    cd::Ref<cd::Text> mapCollectables;
    cd::Ref<cd::Text> carCollectables;
    cd::Ref<cd::Button> cancel;
    cd::Ref<cd::Button> download;  // kept hidden: nothing is downloaded before a city loads
    cd::Ref<cd::Button> run;
    cd::Ref<cd::Button> unlock;
    cd::Ref<cd::GameObject> unlockPanel;
    cd::Ref<cd::Button> unlockCollectables;
    cd::Ref<cd::Text> unlockCollectablesCost;
    cd::Ref<cd::Button> unlockCash;
    cd::Ref<cd::Text> unlockCashCost;
    cd::Ref<cd::Button> unlockReward;
    cd::Ref<cd::Text> unlockRewardCost;
    // The city shown; the scene's value is the city shown first.
    int currentId = 0;

    // Its configuration; null for an id that has none.
    std::shared_ptr<const Configs::CityData> city;

    ::Game::City& record() const;

    void Show(int id);
    void Cancel();
    // Free ride in the city shown, if it is available.
    void Run();
    void Unlock();
    void BuyWithCollectables();
    void BuyWithCash();
    void BuyWithRewards();

    void Awake() override;
    void Start() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("image", image);
        v("lockImage", lockImage);
        v("timerText", timerText);
        v("cameras", cameras);
        v("mapCollectables", mapCollectables);
        v("carCollectables", carCollectables);
        v("cancel", cancel);
        v("download", download);
        v("run", run);
        v("unlock", unlock);
        v("unlockPanel", unlockPanel);
        v("unlockCollectables", unlockCollectables);
        v("unlockCollectablesCost", unlockCollectablesCost);
        v("unlockCash", unlockCash);
        v("unlockCashCost", unlockCashCost);
        v("unlockReward", unlockReward);
        v("unlockRewardCost", unlockRewardCost);
        v("currentId", currentId);
    }

private:
    void OnShopPopUpHidden();
    void StartVideo();
    void HandleImpression();
};

}  // namespace UI::Windows
