#include "race/mission_controller.h"

#include <fmt/format.h>

#include "ads/interstitial_timer.h"
#include "configs/city_data.h"
#include "game/car_spawner.h"
#include "game/game_data.h"
#include "game/spawner.h"
#include "platform/core/component_registry.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/check_points_mode.h"
#include "race/track_ui.h"
#include "scene_flow/scene_loader.h"
#include "scene_flow/session_data.h"
#include "utils/configs/config_loader.h"

namespace Game {
namespace {

static_assert(Configs::TrackData::kMinRequiredTime >= MissionController::kExtensionSeconds,
              "an extension must never run the race clock below 0");

// Can be null, as after free ride replaces a race, so each caller checks it.
UI::TrackUI* Interface() { return UI::TrackUI::Instance.get(); }

}  // namespace

MissionController::~MissionController() = default;

void MissionController::Awake() {
    bool online = SessionData::Instance && SessionData::Instance->Multiplayer;
    if (online) cd::Destroy(gameObject());
    Instance = this;
    trackStarted = false;
    // What a race removes is switched off at once, before the rest of the scene sets up: pick-ups
    // of a track in another city would otherwise restore themselves against the profile's current
    // city, which a career track leaves as it is.
    if (!online && GameData::CurrentProfile().IsStartTrack() && TrackRoute(Routes()))
        for (auto& go : DestroyObjectsIfTrack)
            if (go && go->activeSelf()) {
                go->SetActive(false);
                hiddenForTrack_.push_back(go);
            }
}

std::vector<CheckPointsMode*> MissionController::Routes() const {
    return gameObject()->GetComponentsInChildren<CheckPointsMode>(true);
}

// Also sets trackData, and leaves it set when the track exists but no route matches. SetUpTrack
// uses that to name the track in its error and then clears it.
CheckPointsMode* MissionController::TrackRoute(const std::vector<CheckPointsMode*>& routes) {
    trackData = Utils::Configs::ConfigLoader::Load<Configs::TrackData>(GameData::CurrentProfile().StartTrackId());
    if (trackData)
        for (CheckPointsMode* r : routes)
            if (r->IsTrack && r->TrackId == trackData->id) return r;
    return nullptr;
}

void MissionController::Start() {
    auto routes = Routes();
    if (!GameData::CurrentProfile().IsStartTrack()) {
        SetUpFreeRide(routes);
        return;
    }
    SetUpTrack(routes);
}

void MissionController::SetUpFreeRide(const std::vector<CheckPointsMode*>& routes) {
    for (CheckPointsMode* route : routes) {
        if (route->IsTrack) {
            route->gameObject()->SetActive(false);
        } else {
            route->gameObject()->SetActive(true);
            // With several free ride routes all are switched on, and the last one in the list
            // becomes checkPoints.
            checkPoints = route;
        }
    }
}

void MissionController::SetUpTrack(const std::vector<CheckPointsMode*>& routes) {
    CheckPointsMode* route = TrackRoute(routes);
    if (!route) {
        FallBackToFreeRide(routes, "has no route");
        return;
    }
    for (CheckPointsMode* r : routes) {
        if (r == route) {
            checkPoints = r;
            r->gameObject()->SetActive(true);
        } else {
            r->gameObject()->SetActive(false);
        }
    }
    // The route checks itself as it wakes: one without a start and a gate has removed itself.
    if (!checkPoints) {
        FallBackToFreeRide(routes, "has a route that cannot run");
        return;
    }

    hiddenForTrack_.clear();
    for (auto& go : DestroyObjectsIfTrack)
        if (go) cd::Destroy(go.get());
    if (cd::Camera* camera = cd::Camera::main())
        if (auto* traffic = camera->GetComponent<cd::TrafficSpawner>()) cd::Destroy(traffic);

    if (CarSpawner::Instance)
        if (cd::Transform* start = checkPoints->FirstCheckPointTransform())
            CarSpawner::Instance->MoveCarAndCameraToTransform(start);
    if (auto* ui = Interface())
        ui->ShowStartTrackPanel(trackData->TrackName, trackData->RequiredTime, trackData->BestTime(),
                                trackData->Reward);
}

void MissionController::FallBackToFreeRide(const std::vector<CheckPointsMode*>& routes, const char* why) {
    // A scene that cannot run the track still gives the player a city to drive.
    PlayerProfile& profile = GameData::CurrentProfile();
    cd::Scene* scene = gameObject()->scene();
    cd::Log::Errorf("MissionController: track {}{} {} in scene '{}'; running free ride instead", profile.StartTrackId(),
                    trackData ? fmt::format(" ({})", trackData->TrackName) : "", why, scene ? scene->name() : "");
    trackData = nullptr;
    checkPoints = nullptr;
    profile.SetIsStartTrack(false);  // the scene is free ride now, for whatever reads the request next
    for (auto& go : hiddenForTrack_)
        if (go) go->SetActive(true);
    hiddenForTrack_.clear();
    if (auto* ui = Interface()) cd::Destroy(ui->gameObject());
    if (auto* spawner = cd::SceneManager::FindObjectOfType<Spawner>(true); spawner && !spawner->GameUI.empty())
        cd::Templates::Instantiate(spawner->GameUI.name);
    SetUpFreeRide(routes);
}

cd::VehicleCar* MissionController::PlayerCar() {
    // The spawner is gone a second after set-up; the registered player vehicle is not.
    return cd::VehicleRegistry::ActivePlayerVehicle();
}

void MissionController::ShowCounter() {
    if (!checkPoints) return;
    if (auto* ui = Interface())
        ui->UpdateCheckpoints(fmt::format("{}/{}", checkPoints->currCheckpoint, checkPoints->totalCheckpoints));
}

void MissionController::StartTrack() {
    if (!trackData) return;
    trackStarted = true;
    // Both forms of the clock are zeroed before the event, so listeners that read trackTime while
    // handling it see the new run's start.
    trackTime = 0.0f;
    clock_ = 0.0;
    ShowCounter();
    OnTrackStarted.Invoke();
}

void MissionController::EnteredCheckPoint() {
    ShowCounter();
    // The event carries the checkpoint number less one, so GhostRace receives 1 for the first gate
    // after the start. Nothing is raised while the race clock is stopped.
    if (trackStarted && checkPoints) OnCheckPointPassed.Invoke(checkPoints->currCheckpoint - 1);
}

void MissionController::Update() {
    if (!trackStarted || !trackData) return;
    // clock_ sums the frame times in double so that small steps are not lost to rounding, and
    // trackTime is its float copy. As long as only this method changes them they match exactly; a
    // mismatch means trackTime was assigned elsewhere, and that value wins.
    if (static_cast<float>(clock_) != trackTime) clock_ = trackTime;  // set from outside
    clock_ += cd::Time::deltaTime();
    trackTime = static_cast<float>(clock_);
    auto* ui = Interface();
    if (clock_ < trackData->RequiredTime) {
        if (ui) ui->UpdateTimer(trackData->RequiredTime - trackTime);
        return;
    }
    // Stops the clock while the popup is open; AddTimeAndContinue sets it going again.
    trackStarted = false;
    // The frame that crosses the limit usually overshoots it. Setting the clock to exactly the
    // limit means an extension gives its full time: with a limit of 60 s and a last frame at
    // 60.02, the clock goes back from 60 to 45 and the timer shows 15.
    trackTime = trackData->RequiredTime;
    clock_ = trackTime;
    if (ui) ui->UpdateTimer(0.0f);
    cd::Time::SetTimeScale(0.0f);
    if (ui) ui->ShowAddTimePopup();
}

void MissionController::AddTimeAndContinue() {
    if (!trackData) return;
    // Time is granted by turning the race clock back, not by raising the limit, so a finish after
    // an extension is recorded with the lowered time. GhostRace detects this drop to keep its own
    // clock running forward.
    trackTime -= kExtensionSeconds;
    clock_ = trackTime;
    if (auto* ui = Interface()) ui->UpdateTimer(trackData->RequiredTime - trackTime);
    trackStarted = true;
    cd::Time::SetTimeScale(1.0f);
}

void MissionController::FailTrack() {
    if (!trackData) return;
    // Running out of time has set the time scale to zero; without this the game would stay frozen
    // behind the fail popup.
    cd::Time::SetTimeScale(1.0f);
    if (checkPoints)
        if (cd::Transform* gate = checkPoints->CurrCheckPointTransform()) gate->gameObject()->SetActive(false);
    if (cd::VehicleCar* car = PlayerCar()) car->SetCanControl(false);
    if (auto* ui = Interface()) ui->ShowFailPopup(trackData->TrackName, trackData->RequiredTime, trackData->Reward);
    OnTrackFailed.Invoke();
}

void MissionController::FinishTrack() {
    if (!trackData || !trackStarted) return;  // only a run whose clock runs can finish
    if (cd::VehicleCar* car = PlayerCar()) car->SetCanControl(false);
    trackStarted = false;
    // The results go into the store before the reward's save, which flushes them with the money:
    // a game killed on the finish panel keeps all three.
    bool newRecord;
    if (trackData->Complete() == 1) {
        newRecord = trackTime < trackData->BestTime();
        if (newRecord) trackData->SetBestTime(trackTime);
    } else {
        trackData->SetComplete(1);
        trackData->SetBestTime(trackTime);
        newRecord = true;
    }
    AddReward();
    if (auto* ui = Interface())
        ui->ShowFinishPopup(trackData->TrackName, trackTime, trackData->BestTime(), trackData->Reward, newRecord);
    OnTrackFinished.Invoke(newRecord);
}

void MissionController::AddReward() {
    if (trackData) GameData::CurrentProfile().AddMoney(trackData->Reward);
}

void MissionController::NextTrack() {
    if (!trackData) return;
    PlayerProfile& profile = GameData::CurrentProfile();
    profile.SetIsStartTrack(true);
    // The career runs 0, 1, 2, ... without a gap: past its last track, or at a gap, it is over
    // (running the same track again would pay for it again and again).
    auto career = Configs::TrackData::Career();
    const long long next = static_cast<long long>(trackData->id) + 1;
    if (next < 0 || next >= static_cast<long long>(career.size())) {
        if (auto* ui = Interface()) ui->OnMenuClicked();
        return;
    }
    trackData = career[static_cast<size_t>(next)];
    profile.SetStartTrackId(trackData->id);
    if (InterstitialTimer::Instance) InterstitialTimer::Instance->ShowInterstitialIfReady();
    auto city = Utils::Configs::ConfigLoader::Load<Configs::CityData>(trackData->CityID);
    if (!city)
        throw std::runtime_error(fmt::format("MissionController: track {} names city {}, which has no CityData",
                                             trackData->id, trackData->CityID));
    SceneLoader::Load(city->SceneName());
}

CD_REGISTER_COMPONENT(MissionController);

}  // namespace Game
