#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/static_ref.h"
#include "platform/ui/text.h"
#include "race/ghost_recorder.h"
#include "race/ghost_run.h"

namespace Game {

class GhostCar;

// The ghost beside a career race, on the race interface. It records every run of the track and
// keeps a run that sets a new record as the track's ghost (GhostStore); on a later run a ghost car
// replays the best run in step with the race clock, from the start press to its finish, and at
// each gate the running display shows for two seconds how far ahead ("-1.25") or behind
// ("+0.40") of it the player is; the finish panel shows the difference to the best run.
class GhostRace : public cd::Component {
public:
    // After the track run controller, whose set-up this reads.
    static constexpr int ExecutionOrder = 100;
    static constexpr double kSplitSeconds = 2.0;

    static inline cd::StaticRef<GhostRace> Instance;

    // Scene-configured: the split line of the running display and the line on the finish panel.
    cd::Ref<cd::Text> split;
    cd::Ref<cd::Text> finishDifference;

    ~GhostRace() override;

    // "-1.25" ahead, "+0.40" behind: seconds with two decimals in the current culture's sign.
    static std::string SplitText(float seconds);

    // This run races a ghost.
    bool racing() const { return ghost_ != nullptr; }
    // The split at each gate passed so far, negative when ahead; empty without a ghost.
    const std::vector<float>& splits() const { return splits_; }
    // The ghost's car, while there is one.
    GhostCar* car() const;
    const std::shared_ptr<const GhostRun>& ghost() const { return ghost_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("split", split);
        v("finishDifference", finishDifference);
    }

private:
    void SetUp();
    void OnStarted();
    void OnGate(int index);
    void OnFinished(bool newRecord);
    void OnEnded();
    // The run's clock with every extension's 15 seconds counted back in.
    float RunClock();
    void ShowSplit(float seconds);

    bool setUp_ = false;
    std::shared_ptr<const GhostRun> ghost_;
    cd::Ref<GhostCar> car_;
    GhostRecorder recorder_;
    std::vector<float> splits_;
    std::optional<float> previousBest_;
    enum class Phase { Ready, Running, Ended } phase_ = Phase::Ready;
    int extensions_ = 0;
    float lastClock_ = 0.0f;
    // Where the ghost was when the run ended, and when: it drives on to its finish after that.
    float endedAt_ = 0.0f;
    std::optional<double> endedTime_;
    double splitUntil_ = 0.0;
};

}  // namespace Game
