#pragma once

#include "utils/configs/i_config.h"

namespace RewardedVideos {

// How many completed rewarded videos open a piece of content.
class ReVideoData : public Utils::Configs::IConfig {
public:
    static constexpr const char* kKind = "ReVideoData";

    int id = 0;
    int targetVideosCount = 0;

    int Id() const override { return id; }
    int TargetVideosCount() const { return targetVideosCount; }

    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("targetVideosCount", targetVideosCount);
    }
};

}  // namespace RewardedVideos
