#pragma once

#include <memory>
#include <vector>

#include "ads/re_video_data.h"
#include "utils/timer.h"

namespace RewardedVideos {

// Content that opens after a number of completed rewarded videos and stays open for the timer's
// period after the latest one. A plain stored record.
class ReVideo {
public:
    ReVideo() = default;
    explicit ReVideo(int id) : id(id) {}
    // A copy or a move made while a video plays gets that video's completion too (a move takes
    // it over): the record a caller keeps is the one that counts it, wherever it now lives.
    ReVideo(const ReVideo& o);
    ReVideo(ReVideo&& o) noexcept;
    ReVideo& operator=(const ReVideo& o);
    ReVideo& operator=(ReVideo&& o) noexcept;
    ~ReVideo();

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
    // The records a video asked for by WatchVideo counts for: the asking one and the copies made
    // of it since. A video ends some seconds after it was asked for; by then each may be gone or
    // elsewhere, and each leaves or moves its place here.
    struct Waiting {
        std::vector<ReVideo*> records;
    };

    void HandleImpression();
    void Join(const std::shared_ptr<Waiting>& waiting);
    void Leave();

    int id = 0;
    int currentVideosCount = 0;
    Utils::Timer activationTimer;
    std::shared_ptr<Waiting> waiting_;
};

}  // namespace RewardedVideos
