/*
 * Checks each track's settings as they are read, builds the ordered list of playable tracks, and
 * keeps the player's results in the preferences store. Career takes the sorted list from AllById,
 * drops repeated ids and cuts it at the first missing number. Results are stored under keys made
 * from the track id, and a track opens by reading the completion stored for the id before it.
 */
#include "configs/track_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/app_static.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"
#include "platform/io/preferences.h"
#include "utils/configs/config_loader.h"

namespace Configs {

CD_REGISTER_CONFIG(TrackData);

void TrackData::OnAfterDeserialize() const {
    if (id < 0) throw cd::JsonError(fmt::format("id: {} is below 0, where the career starts", id));
    // NaN fails both range comparisons, so without the isfinite test it would pass as a valid
    // time.
    if (!std::isfinite(RequiredTime) || RequiredTime < kMinRequiredTime || RequiredTime > kMaxRequiredTime)
        throw cd::JsonError(fmt::format("RequiredTime: {} is not a number of seconds from {:.0f} to {:.0f}",
                                        RequiredTime, kMinRequiredTime, kMaxRequiredTime));
    // The finish panel offers twice the reward.
    if (Reward < 0 || Reward > std::numeric_limits<int>::max() / 2)
        throw cd::JsonError(fmt::format("Reward: {} is not an amount of money from 0 to {}", Reward,
                                        std::numeric_limits<int>::max() / 2));
}

std::vector<std::shared_ptr<const TrackData>> TrackData::AllById() {
    auto tracks = Utils::Configs::ConfigLoader::LoadAll<TrackData>();
    // Must stay stable: tracks sharing an id keep their load order, and Career relies on that when
    // it keeps the first of them.
    std::stable_sort(tracks.begin(), tracks.end(), [](const auto& a, const auto& b) { return a->Id() < b->Id(); });
    return tracks;
}

std::vector<std::shared_ptr<const TrackData>> TrackData::Career() {
    static cd::AppStatic<bool> gapReported{false};
    auto tracks = AllById();
    // Two files of one id: the first is the track, as Load finds it.
    tracks.erase(
        std::unique(tracks.begin(), tracks.end(), [](const auto& a, const auto& b) { return a->Id() == b->Id(); }),
        tracks.end());
    size_t n = 0;
    while (n < tracks.size() && tracks[n]->Id() == static_cast<int>(n)) ++n;
    // With ids 0, 1, 3, 4 the count stops at n = 2; the log names 2 as missing, 3 as unreachable
    // and 4 - 2 - 1 = 1 more after it.
    if (n < tracks.size()) {
        if (!gapReported.get())
            cd::Log::Errorf(
                "The career ends after {} track(s): there is no track {} that reads, so track {} and the "
                "{} after it cannot be opened",
                n, n, tracks[n]->Id(), tracks.size() - n - 1);
        gapReported.get() = true;
        // Cuts on every call, though only the first one logs.
        tracks.resize(n);
    }
    return tracks;
}

// The id is part of the stored key, so renumbering a track detaches it from its saved results.
std::string TrackData::BestTimeKey(int id) { return fmt::format("track_{}_best_time", id); }
std::string TrackData::CompleteKey(int id) { return fmt::format("track_{}_complete", id); }

float TrackData::BestTime() const { return cd::Preferences::GetFloat(BestTimeKey(id), 0.f); }
void TrackData::SetBestTime(float seconds) const { cd::Preferences::SetFloat(BestTimeKey(id), seconds); }
int TrackData::Complete() const { return cd::Preferences::GetInt(CompleteKey(id), 0); }
void TrackData::SetComplete(int value) const { cd::Preferences::SetInt(CompleteKey(id), value); }

int TrackData::Available() const {
    if (id == 0) return 1;
    // id - 1 of the smallest id would wrap; no track comes before it.
    if (id == std::numeric_limits<int>::min()) return 0;
    return cd::Preferences::GetInt(CompleteKey(id - 1), 0);
}

}  // namespace Configs
