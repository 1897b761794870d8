#include "ads/re_video.h"

#include "ads/ads_controller.h"
#include "utils/configs/config_loader.h"
#include "utils/saturating_add.h"

namespace RewardedVideos {

CD_REGISTER_CONFIG(ReVideoData);

std::shared_ptr<const ReVideoData> ReVideo::GetReVideoData() const {
    return Utils::Configs::ConfigLoader::Load<ReVideoData>(id);
}

void ReVideo::WatchVideo() {
    if (!AdsController::Instance) return;
    std::weak_ptr<int> alive = life_;
    AdsController::Instance->ShowRewarded([this, alive] {
        if (!alive.expired()) HandleImpression();
    });
}

void ReVideo::HandleImpression() {
    currentVideosCount = Utils::SaturatingAddCount(currentVideosCount, 1);
    auto data = GetReVideoData();
    if (!data) throw std::runtime_error("no ReVideoData with id " + std::to_string(id));
    if (currentVideosCount >= data->TargetVideosCount()) activationTimer.Start();
}

}  // namespace RewardedVideos
