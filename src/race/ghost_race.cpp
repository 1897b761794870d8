#include "race/ghost_race.h"

#include <fmt/format.h>

#include <cmath>

#include "assets/loader.h"
#include "configs/car_data.h"
#include "game/game_data.h"
#include "localization/localizator.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/device/culture.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/check_points_mode.h"
#include "race/ghost_car.h"
#include "race/ghost_store.h"
#include "race/mission_controller.h"
#include "ui/windows/ref_helpers.h"
#include "utils/configs/config_loader.h"

namespace Game {
namespace {

constexpr cd::Color kAhead{0.15f, 0.70f, 0.25f, 1.0f};
constexpr cd::Color kBehind{0.85f, 0.20f, 0.15f, 1.0f};

MissionController* Mission() { return MissionController::Instance.get(); }

// Without a player vehicle this gives the default pose, the origin with no turn, so callers need
// no null check.
GhostPose PlayerPose() {
    cd::VehicleCar* car = cd::VehicleRegistry::ActivePlayerVehicle();
    if (!car) return {};
    return {car->transform()->position(), car->transform()->rotation()};
}

// The template of the car the player drives, as the car spawner finds it.
std::string PlayerCarTemplate() {
    // Stays empty when the car's data or its template is not found; SetUp then creates no ghost
    // car, though splits still work from the ghost's gate times.
    std::string name;
    auto data = Utils::Configs::ConfigLoader::Load<Configs::CarData>(GameData::CurrentProfile().CurrentCarId());
    if (data)
        Assets::Loader::Load<cd::TemplateRef>(data->GameTemplateLink, [&](const cd::TemplateRef* t) {
            if (t) name = t->name;
        });
    return name;
}

}  // namespace

GhostRace::~GhostRace() = default;

std::string GhostRace::SplitText(float seconds) {
    // No split is this long; llround would overflow on what a damaged file might hold.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 1e9f) return "--";
    long long hundredths = std::llround(std::fabs(static_cast<double>(seconds)) * 100.0);
    return fmt::format("{}{}{}{:02}", seconds < 0.0f ? '-' : '+', hundredths / 100,
                       cd::Culture::Current().DecimalSeparator(), hundredths % 100);
}

GhostCar* GhostRace::car() const { return car_.get(); }

void GhostRace::Awake() {
    Instance = this;
    UI::SetActive(split, false);
    UI::SetActive(finishDifference, false);
}

void GhostRace::OnEnable() {
    MissionController::OnTrackStarted.Subscribe(this, [this] { OnStarted(); });
    MissionController::OnCheckPointPassed.Subscribe(this, [this](int index) { OnGate(index); });
    MissionController::OnTrackFinished.Subscribe(this, [this](bool record) { OnFinished(record); });
    MissionController::OnTrackFailed.Subscribe(this, [this] { OnEnded(); });
}

void GhostRace::OnDisable() {
    MissionController::OnTrackStarted.Unsubscribe(this);
    MissionController::OnCheckPointPassed.Unsubscribe(this);
    MissionController::OnTrackFinished.Unsubscribe(this);
    MissionController::OnTrackFailed.Unsubscribe(this);
}

void GhostRace::Start() { SetUp(); }

void GhostRace::SetUp() {
    MissionController* mission = Mission();
    if (setUp_ || !mission || !mission->trackData || !mission->checkPoints) return;
    setUp_ = true;
    const Configs::TrackData& track = *mission->trackData;
    // Without a finished run there is no best run to race: a ghost left from before a reset of
    // the progress is not one.
    if (track.Complete() != 1) return;
    previousBest_ = track.BestTime();
    ghost_ = GhostStore::Load(track, mission->checkPoints->totalCheckpoints - 1);
    if (!ghost_) return;
    std::string model = PlayerCarTemplate();
    if (!model.empty()) car_ = GhostCar::Create(model, ghost_->PoseAt(0.0f));
}

// Adds back what extensions took off. If the clock falls from 60 to 45, extensions_ becomes 1 and
// the result is 45 + 15 = 60, so the run goes on without a jump. A second call in the same frame
// sees no new drop, so it counts nothing twice.
float GhostRace::RunClock() {
    MissionController* mission = Mission();
    if (!mission) return lastClock_ + extensions_ * MissionController::kExtensionSeconds;
    // Only an extension sets the race clock back.
    if (mission->trackTime < lastClock_ - 1.0f) ++extensions_;
    lastClock_ = mission->trackTime;
    return lastClock_ + extensions_ * MissionController::kExtensionSeconds;
}

void GhostRace::OnStarted() {
    MissionController* mission = Mission();
    if (!mission || !mission->trackData) return;
    SetUp();
    phase_ = Phase::Running;
    // Both must be reset before RunClock is next called: a lastClock_ left over from an earlier
    // run would make the new clock's zero look like an extension.
    extensions_ = 0;
    lastClock_ = 0.0f;
    splits_.clear();
    recorder_.Begin(mission->trackData->id, PlayerPose());
}

void GhostRace::OnGate(int index) {
    MissionController* mission = Mission();
    if (!mission || phase_ != Phase::Running) return;
    const float clock = mission->trackTime;
    // Recorded before the ghost is looked at, so a run without a ghost still collects its gate
    // times and can become the first one.
    recorder_.PassGate(clock);
    // Gate events count from 1 and gateTimes from 0. An index of 0 would wrap to a huge value
    // here, which the check below turns away.
    const size_t gate = static_cast<size_t>(index - 1);
    if (!ghost_ || index < 1 || gate >= ghost_->gateTimes.size()) return;
    const float ahead = clock - ghost_->gateTimes[gate];
    splits_.push_back(ahead);
    ShowSplit(ahead);
}

void GhostRace::ShowSplit(float seconds) {
    if (!split) return;
    split->SetText(SplitText(seconds));
    split->SetColor(seconds < 0.0f ? kAhead : kBehind);
    UI::SetActive(split, true);
    splitUntil_ = cd::Time::time() + kSplitSeconds;
}

void GhostRace::OnFinished(bool newRecord) {
    MissionController* mission = Mission();
    if (!mission || !mission->trackData || phase_ != Phase::Running) return;
    const size_t gates = mission->checkPoints ? static_cast<size_t>(mission->checkPoints->totalCheckpoints - 1) : 0;
    GhostRun run = recorder_.Finish(RunClock(), PlayerPose());
    // A run that is not a record leaves the ghost as it is; but where the best run has none (its
    // file lost to a full disk, say, or ignored), any finish is better than none, as an equal time
    // would never be a record to write it.
    if ((newRecord || !ghost_) && run.gateTimes.size() == gates) GhostStore::Save(std::move(run));
    std::optional<float> best = ghost_ ? std::optional<float>(ghost_->time()) : previousBest_;
    if (best && finishDifference) {
        finishDifference->SetText(Localization::Localizator::GetString("Track_GhostDifference") + " " +
                                  SplitText(mission->trackTime - *best));
        UI::SetActive(finishDifference, true);
    }
    OnEnded();
}

void GhostRace::OnEnded() {
    // A finish and a failure both end here; the phase check lets only the first of them fix
    // endedAt_.
    if (phase_ != Phase::Running) return;
    recorder_.Stop();
    endedAt_ = RunClock();
    endedTime_.reset();  // taken at the next frame's end: the finish may come inside a physics step
    phase_ = Phase::Ended;
}

void GhostRace::LateUpdate() {
    if (split && split->gameObject()->activeSelf() && cd::Time::time() >= splitUntil_) UI::SetActive(split, false);
    if (phase_ == Phase::Running && recorder_.recording()) recorder_.Advance(RunClock(), PlayerPose());
    GhostCar* ghostCar = car_.get();
    if (!ghostCar || !ghost_) return;
    // Zero holds the ghost on its first pose until the start event arrives.
    float at = 0.0f;
    if (phase_ == Phase::Running)
        at = RunClock();
    else if (phase_ == Phase::Ended) {
        // The race clock stands once the run is over; the ghost drives on to its finish.
        if (!endedTime_) endedTime_ = cd::Time::time();
        // If the run ended at 50 s and 3 s have passed since the first frame after it, the ghost
        // is placed at 53 s; PoseAt holds the last pose once its finish is reached.
        at = endedAt_ + static_cast<float>(cd::Time::time() - *endedTime_);
    }
    ghostCar->MoveTo(ghost_->PoseAt(at));
}

CD_REGISTER_COMPONENT(GhostRace);

}  // namespace Game
