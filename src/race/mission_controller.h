#pragma once

#include <memory>
#include <vector>

#include "configs/track_data.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/static_ref.h"

namespace cd {
class VehicleCar;
}

namespace Game {

class CheckPointsMode;

// The track run of a city scene. Without a start-track request the scene is free ride and its
// free-ride routes run; with one it sets up that track (removes what does not belong in a race,
// runs the track's route from its first point, shows the start panel), times the run against the
// track's limit, offers the extension when the time is up, and at the last gate pays the reward and
// records completion and best time. It also moves the career on to the next track.
class MissionController : public cd::Component {
public:
    static constexpr float kExtensionSeconds = 15.0f;

    static inline cd::StaticRef<MissionController> Instance;

    // The moments of a run, for whatever follows one beside the race (the main job's report, a
    // recording of the player's best run): the clock starts, a gate is passed (with the index of
    // its point; the start point is 0, so the first gate is 1), the run ends.
    static inline cd::StaticEvent<> OnTrackStarted;
    static inline cd::StaticEvent<int> OnCheckPointPassed;
    static inline cd::StaticEvent<bool> OnTrackFinished;  // with whether it set a new record
    static inline cd::StaticEvent<> OnTrackFailed;

    ~MissionController() override;

    cd::Ref<CheckPointsMode> checkPoints;                 // the route in use
    std::shared_ptr<const Configs::TrackData> trackData;  // absent in free ride
    bool trackStarted = false;
    float trackTime = 0.0f;                                      // game seconds of the run, 15 fewer per extension
    std::vector<cd::Ref<cd::GameObject>> DestroyObjectsIfTrack;  // scene-configured

    void StartTrack();
    void EnteredCheckPoint();
    void AddTimeAndContinue();
    void FailTrack();
    void FinishTrack();
    void AddReward();
    void NextTrack();

    void Awake() override;
    void Start() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("DestroyObjectsIfTrack", DestroyObjectsIfTrack);
    }

private:
    std::vector<CheckPointsMode*> Routes() const;
    // Loads the requested track into trackData and returns its route among these; null without one.
    CheckPointsMode* TrackRoute(const std::vector<CheckPointsMode*>& routes);
    void SetUpFreeRide(const std::vector<CheckPointsMode*>& routes);
    void SetUpTrack(const std::vector<CheckPointsMode*>& routes);
    // Says why the requested track cannot run here and sets the scene up for free ride.
    void FallBackToFreeRide(const std::vector<CheckPointsMode*>& routes, const char* why);
    void ShowCounter();
    static cd::VehicleCar* PlayerCar();

    // The clock in double: a float that takes 1/60 s at a time falls half a millisecond behind
    // in 45 s, and a time-out then comes a frame late. trackTime is its float value.
    double clock_ = 0.0;
    // What Awake switched off for the race, switched on again should the race not run after all.
    std::vector<cd::Ref<cd::GameObject>> hiddenForTrack_;
};

}  // namespace Game
