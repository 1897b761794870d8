#pragma once

#include <memory>
#include <string>
#include <vector>

#include "utils/configs/i_config.h"

namespace Configs {

// One career track. Tracks open in id order from 0. The player's results for it live in the
// preferences store, outside the profile: "track_<id>_best_time" and "track_<id>_complete".
// Their setters do not flush the store; the next profile save does.
// A track file that breaks the rules below is left out of the game (named once in the log), so
// one bad track never stops the others; the career ends before it.
class TrackData : public Utils::Configs::IConfig {
public:
    static constexpr const char* kKind = "TrackData";
    static constexpr bool kLeftOutWhenBroken = true;
    // An extension takes 15 s off the elapsed time: a shorter limit would run the clock, and the
    // recorded time, below 0.
    static constexpr float kMinRequiredTime = 15.0f;
    static constexpr float kMaxRequiredTime = 24 * 60 * 60.0f;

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
    // Every track that reads, in id order.
    static std::vector<std::shared_ptr<const TrackData>> AllById();
    // The career: tracks 0, 1, 2, ... up to the first id that has no track that reads (logged
    // once a run). Only these can be opened, so the career ends at a gap.
    static std::vector<std::shared_ptr<const TrackData>> Career();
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
    // Throws JsonError naming the field that is out of range.
    void OnAfterDeserialize() const;
};

}  // namespace Configs
