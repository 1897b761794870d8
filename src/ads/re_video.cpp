/*
 * Counts finished rewarded videos on stored records and starts the activation timer once the
 * configured number is reached. A video ends long after it was requested, so WatchVideo gives the
 * ad callback a weak pointer to a shared list of record addresses instead of the record itself.
 * Copying, moving and destroying a record keep that list current through Join and Leave.
 */
#include "ads/re_video.h"

#include <algorithm>

#include "ads/ads_controller.h"
#include "utils/configs/config_loader.h"
#include "utils/saturating_add.h"

namespace RewardedVideos {

CD_REGISTER_CONFIG(ReVideoData);

std::shared_ptr<const ReVideoData> ReVideo::GetReVideoData() const {
    return Utils::Configs::ConfigLoader::Load<ReVideoData>(id);
}

ReVideo::ReVideo(const ReVideo& o)
    : id(o.id), currentVideosCount(o.currentVideosCount), activationTimer(o.activationTimer) {
    Join(o.waiting_);
}

ReVideo::ReVideo(ReVideo&& o) noexcept
    : id(o.id), currentVideosCount(o.currentVideosCount), activationTimer(std::move(o.activationTimer)) {
    waiting_ = std::move(o.waiting_);
    // The list holds raw addresses, so the old one is swapped for the new one. The moved-from
    // record has no list any more and its destructor changes nothing.
    if (waiting_) std::replace(waiting_->records.begin(), waiting_->records.end(), &o, this);
}

ReVideo& ReVideo::operator=(const ReVideo& o) {
    // Without this, Leave would drop the record's own list before Join could read it.
    if (this == &o) return *this;
    id = o.id;
    currentVideosCount = o.currentVideosCount;
    activationTimer = o.activationTimer;
    // Leaving first keeps the record listed once when both sides share a list; listed twice, it
    // would count one video twice.
    Leave();
    Join(o.waiting_);
    return *this;
}

ReVideo& ReVideo::operator=(ReVideo&& o) noexcept {
    if (this == &o) return *this;
    id = o.id;
    currentVideosCount = o.currentVideosCount;
    activationTimer = std::move(o.activationTimer);
    Leave();
    waiting_ = std::move(o.waiting_);
    if (waiting_) std::replace(waiting_->records.begin(), waiting_->records.end(), &o, this);
    return *this;
}

ReVideo::~ReVideo() { Leave(); }

void ReVideo::Join(const std::shared_ptr<Waiting>& waiting) {
    waiting_ = waiting;
    if (waiting_) waiting_->records.push_back(this);
}

void ReVideo::Leave() {
    if (!waiting_) return;
    auto& records = waiting_->records;
    records.erase(std::remove(records.begin(), records.end(), this), records.end());
    waiting_.reset();
}

void ReVideo::WatchVideo() {
    if (!AdsController::Instance) return;
    if (!waiting_) Join(std::make_shared<Waiting>());
    std::weak_ptr<Waiting> waiting = waiting_;
    AdsController::Instance->ShowRewarded([waiting] {
        // Fails when every record of the list is gone; the finished video then counts for nothing.
        auto alive = waiting.lock();
        if (!alive) return;
        // All of them copies of one record, so of one id: one without data fails them all.
        std::vector<ReVideo*> records = alive->records;
        for (ReVideo* r : records) r->HandleImpression();
    });
}

void ReVideo::HandleImpression() {
    currentVideosCount = Utils::SaturatingAddCount(currentVideosCount, 1);
    auto data = GetReVideoData();
    if (!data) throw std::runtime_error("no ReVideoData with id " + std::to_string(id));
    // The count is not reset, so with a target of 3 the third video starts the timer and each
    // later one calls Start again.
    if (currentVideosCount >= data->TargetVideosCount()) activationTimer.Start();
}

}  // namespace RewardedVideos
