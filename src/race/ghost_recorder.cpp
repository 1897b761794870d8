/*
 * Turns one clock and pose per frame into poses on an even time grid. Begin must come first;
 * Advance fills the grid, and Finish adds the closing pose and moves the run out.
 */
#include "race/ghost_recorder.h"

#include <algorithm>
#include <utility>

namespace Game {

void GhostRecorder::Begin(int trackId, const GhostPose& start) {
    run_ = GhostRun{};
    run_.trackId = trackId;
    run_.poses.push_back(start);
    lastSeconds_ = 0.0f;
    last_ = start;
    recording_ = true;
}

void GhostRecorder::Advance(float seconds, const GhostPose& pose) {
    if (!recording_) return;
    if (seconds <= lastSeconds_) {
        // The clock stands (frozen, or not yet counting): the latest pose is the one for now.
        last_ = pose;
        if (lastSeconds_ == 0.0f) run_.poses.front() = pose;
        return;
    }
    const double step = run_.sampleSeconds;
    // The pose count gives the next sample's moment, so no error adds up. With three poses kept
    // and frames at 0.25 and 0.45 s, it adds 0.3 (a = 0.25) and 0.4 (a = 0.75).
    for (double at = step * static_cast<double>(run_.poses.size()); at <= seconds;
         at = step * static_cast<double>(run_.poses.size())) {
        auto a = static_cast<float>((at - lastSeconds_) / (static_cast<double>(seconds) - lastSeconds_));
        run_.poses.push_back(GhostRun::Lerp(last_, pose, a));
    }
    lastSeconds_ = seconds;
    last_ = pose;
}

GhostRun GhostRecorder::Finish(float seconds, const GhostPose& pose) {
    Advance(seconds, pose);
    run_.poses.push_back(pose);
    run_.endSeconds = std::max(seconds, lastSeconds_);
    recording_ = false;
    return std::move(run_);
}

}  // namespace Game
