#pragma once

#include "platform/core/component.h"
#include "platform/core/json_reader.h"
#include "platform/core/ref.h"

namespace Game {

class CheckPointsContainer;

// A route of points with one gate at a time. A track route starts at its first point, reports every
// passed gate to the track run controller and finishes the run at its last point; a free-ride
// route loops for ever. Every frame the current point turns to face the next one and the waypoint
// marker is pointed at it.
class CheckPointsMode : public cd::Component {
public:
    static constexpr float kGateHeight = 7.0f;  // a gate stands this far above its point

    ~CheckPointsMode() override;

    // Scene-configured.
    cd::TemplateRef CheckPointTemplate;
    bool IsTrack = false;
    int TrackId = 0;

    cd::Ref<CheckPointsContainer> _checkPointsContainer;
    int currCheckpoint = 0;
    int totalCheckpoints = 0;  // points, the start point included

    // Moves on to the next point and shows its gate; at set-up, the first gate.
    void ShowNextCheckPoint();
    // Null when the point is gone (or the route has none).
    cd::Transform* CurrCheckPointTransform() const;
    cd::Transform* FirstCheckPointTransform() const;
    // Whether a passed gate counts now: always in free ride, only while the run's clock runs on a
    // track, so a track cannot be driven before its start.
    bool IsCounting() const;

    void Awake() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("CheckPointTemplate", CheckPointTemplate);
        v("IsTrack", IsTrack);
        v("TrackId", TrackId);
    }
};

}  // namespace Game
