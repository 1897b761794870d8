#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace Game {

struct GhostPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    bool operator==(const GhostPose&) const = default;
};

// One recorded run of a track: the player's car sampled at a fixed rate of the run's clock, and
// the clock at each gate as the record counts it. The clock a pose belongs to goes on through
// extensions (each adds the 15 seconds it gave back), so the poses never run backwards; the gate
// times are the race clock itself, lowered by every extension, so they compare as records do.
struct GhostRun {
    static constexpr float kSampleSeconds = 0.1f;

    int trackId = 0;
    float sampleSeconds = kSampleSeconds;
    // The race clock at each gate of the route, the finish last.
    std::vector<float> gateTimes;
    // Pose i at i * sampleSeconds of the run; the last one at endSeconds.
    std::vector<GhostPose> poses;
    // The run's clock (extensions counted in) at the finish.
    float endSeconds = 0.0f;

    // The time the run counts as its record: the race clock at the finish.
    float time() const { return gateTimes.empty() ? 0.0f : gateTimes.back(); }

    // The pose at the run's clock: interpolated between the samples either side, the first
    // before the start and the last from the finish on. Needs at least one pose.
    GhostPose PoseAt(float seconds) const;

    // The way between two poses: straight for the position, the short way round for the rotation.
    static GhostPose Lerp(const GhostPose& from, const GhostPose& to, float a);
};

}  // namespace Game
