#pragma once

#include <memory>
#include <string>
#include <vector>

#include "utils/configs/i_config.h"

namespace Configs {

// One career track. Tracks open in id order from 0. The player's results for it live in the
// preferences store, outside the profile: "track_<id>_best_time" and "track_<id>_complete".
// Their setters do not flush the store; the next profile save does.
class TrackData : public Utils::Configs::IConfig {
public:
    static constexpr const char* kKind = "TrackData";

    int id = 0;
    std::string TrackName;
    int CityID = 0;
    float RequiredTime = 0.f;  // seconds
    int Reward = 0;

    int Id() const override { return id; }

    float BestTime() const;  // 0 when never finished
    void SetBestTime(float seconds) const;
    int Complete() const;  // 1 once finished
    void SetComplete(int value) const;
    // 1 for track 0; otherwise the completion of the track before it.
    int Available() const;
    // Every career track, in id order (the order they open in).
    static std::vector<std::shared_ptr<const TrackData>> AllById();
    // The preferences keys of a track's results.
    static std::string BestTimeKey(int id);
    static std::string CompleteKey(int id);

    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("TrackName", TrackName);
        v("CityID", CityID);
        v("RequiredTime", RequiredTime);
        v("Reward", Reward);
    }
};

}  // namespace Configs
