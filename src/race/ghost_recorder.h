#pragma once

#include "race/ghost_run.h"

namespace Game {

// Samples a run as it is driven: fed the clock and the car's pose once a frame, it keeps one pose
// every kSampleSeconds, each interpolated between the two frames around its moment, so the samples
// do not depend on the frame rate.
class GhostRecorder {
public:
    void Begin(int trackId, const GhostPose& start);
    // The clock of the run (extensions counted in) and the car's pose now; a clock that has not
    // moved since the last call adds nothing.
    void Advance(float seconds, const GhostPose& pose);
    void PassGate(float raceClock) { run_.gateTimes.push_back(raceClock); }
    // Ends the recording at the finish and hands the run over.
    GhostRun Finish(float seconds, const GhostPose& pose);

    bool recording() const { return recording_; }
    void Stop() { recording_ = false; }
    const GhostRun& run() const { return run_; }

private:
    GhostRun run_;
    float lastSeconds_ = 0.0f;
    GhostPose last_;
    bool recording_ = false;
};

}  // namespace Game
