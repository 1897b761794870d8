#include "race/ghost_run.h"

#include <algorithm>
#include <cmath>

namespace Game {

GhostPose GhostRun::PoseAt(float seconds) const {
    const size_t n = poses.size();
    if (n < 2 || !(seconds > 0.0f)) return poses.front();
    if (seconds >= endSeconds) return poses.back();
    // Sample times in double, as the recorder takes them, so both agree on every sample's moment.
    const double step = sampleSeconds;
    size_t i = std::min(static_cast<size_t>(seconds / step), n - 2);
    double from = step * static_cast<double>(i);
    double to = i + 1 == n - 1 ? endSeconds : step * static_cast<double>(i + 1);
    if (to <= from) return poses[i + 1];
    auto a = static_cast<float>(std::clamp((seconds - from) / (to - from), 0.0, 1.0));
    return Lerp(poses[i], poses[i + 1], a);
}

GhostPose GhostRun::Lerp(const GhostPose& from, const GhostPose& to, float a) {
    return {glm::mix(from.position, to.position, a), glm::slerp(from.rotation, to.rotation, a)};
}

}  // namespace Game
