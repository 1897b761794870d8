/*
 * Lists tracks by id and keeps each track's progress in Preferences under keys made from that id,
 * so the shared config objects stay const.
 */
#include "configs/track_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "platform/io/preferences.h"
#include "utils/configs/config_loader.h"

namespace Configs {

CD_REGISTER_CONFIG(TrackData);

std::vector<std::shared_ptr<const TrackData>> TrackData::AllById() {
    auto tracks = Utils::Configs::ConfigLoader::LoadAll<TrackData>();
    // Stable, so tracks sharing an id keep their load order.
    std::stable_sort(tracks.begin(), tracks.end(), [](const auto& a, const auto& b) { return a->Id() < b->Id(); });
    return tracks;
}

std::string TrackData::BestTimeKey(int id) { return fmt::format("track_{}_best_time", id); }
std::string TrackData::CompleteKey(int id) { return fmt::format("track_{}_complete", id); }

// 0 stands for no stored time.
float TrackData::BestTime() const { return cd::Preferences::GetFloat(BestTimeKey(id), 0.f); }
void TrackData::SetBestTime(float seconds) const { cd::Preferences::SetFloat(BestTimeKey(id), seconds); }
int TrackData::Complete() const { return cd::Preferences::GetInt(CompleteKey(id), 0); }
void TrackData::SetComplete(int value) const { cd::Preferences::SetInt(CompleteKey(id), value); }

// Track 0 is open from the start; any other takes the stored completion value of the one before,
// so track 3 reads "track_2_complete".
int TrackData::Available() const {
    if (id == 0) return 1;
    // id - 1 of the smallest id would wrap; no track comes before it.
    if (id == std::numeric_limits<int>::min()) return 0;
    return cd::Preferences::GetInt(CompleteKey(id - 1), 0);
}

}  // namespace Configs
