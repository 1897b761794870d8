#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/render/color.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace Configs {
class TrackData;
}

namespace UI::Windows {

// One row of the career list: the track's name and city picture, the time to beat, the best time
// and the reward, and its run button. The first track is always open; every other one opens once
// the track before it was finished; a finished one stays runnable without a reward.
class CareerTrackDetails : public cd::Component {
public:
    std::shared_ptr<const Configs::TrackData> track;

    // Set in the row template.
    cd::Ref<cd::Image> TrackImage;
    std::string City0;  // the picture for tracks of city 0 (and of any city without its own)
    std::string City1;
    cd::Ref<cd::Text> TrackName;
    cd::Ref<cd::Text> RequiredTimeText;
    cd::Ref<cd::Text> BestTimeText;
    cd::Ref<cd::Text> RewardValueText;
    cd::Ref<cd::Button> RunButton;
    cd::Ref<cd::GameObject> LockedIcon;
    cd::Ref<cd::GameObject> RewardObject;

    static constexpr cd::Color green{0.14f, 1.0f, 0.0f, 1.0f};
    static constexpr cd::Color grey{0.7f, 0.7f, 0.7f, 1.0f};

    void Init(std::shared_ptr<const Configs::TrackData> trackData);
    // Runs the row's track.
    void Run();

    // What a run button does: asks the next city scene for the track and loads it.
    static void StartTrack(const Configs::TrackData& track);
    // Minutes and seconds with two decimals in the player's culture, "01:15.50"; "00:00,00" for 0.
    static std::string SecondsToTime(float totalseconds);

    template <class V>
    void Reflect(V& v) {
        v("TrackImage", TrackImage);
        v("City0", City0);
        v("City1", City1);
        v("TrackName", TrackName);
        v("RequiredTimeText", RequiredTimeText);
        v("BestTimeText", BestTimeText);
        v("RewardValueText", RewardValueText);
        v("RunButton", RunButton);
        v("LockedIcon", LockedIcon);
        v("RewardObject", RewardObject);
    }
};

}  // namespace UI::Windows
