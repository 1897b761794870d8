#pragma once

#include <memory>

#include "ads/re_video_data.h"
#include "utils/timer.h"

namespace RewardedVideos {

// Content that opens after a number of completed rewarded videos and stays open for the timer's
// period after the latest one. A plain stored record.
class ReVideo {
public:
    ReVideo() = default;
    explicit ReVideo(int id) : id(id) {}
    // Each record has its own life token (see WatchVideo), so copies get a fresh one.
    ReVideo(const ReVideo& o) : id(o.id), currentVideosCount(o.currentVideosCount), activationTimer(o.activationTimer) {}
    ReVideo& operator=(const ReVideo& o) {
        id = o.id;
        currentVideosCount = o.currentVideosCount;
        activationTimer = o.activationTimer;
        return *this;
    }

    int Id() const { return id; }
    int CurrentVideosCount() const { return currentVideosCount; }
    // Looked up afresh on every access; null when the data has no asset of this id.
    std::shared_ptr<const ReVideoData> GetReVideoData() const;
    const Utils::Timer& ActivationTimer() const { return activationTimer; }
    bool IsContentActive() const { return activationTimer.IsActive(); }

    // Asks for a rewarded video; only a video watched to the end counts.
    void WatchVideo();

    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("currentVideosCount", currentVideosCount);
        v("activationTimer", activationTimer);
    }

private:
    friend struct ReVideoTestAccess;
    void HandleImpression();

    int id = 0;
    int currentVideosCount = 0;
    Utils::Timer activationTimer;
    // A video ends some seconds after it was asked for; by then this record may be gone.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace RewardedVideos
