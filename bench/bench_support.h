#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "configs/track_data.h"
#include "game/game_data.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/io/file_ops.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/check_points_mode.h"
#include "race/mission_controller.h"
#include "race/track_ui.h"
#include "utils/configs/config_loader.h"

namespace cd::bench {

// A fresh folder for a benchmark's files, removed afterwards. It lies under `base`, or else under
// $CITYDRIVE_BENCH_DIR or the current folder, so the disk syncs measured are those of the disk the
// run is on.
class BenchDir {
public:
    explicit BenchDir(const std::string& prefix, std::filesystem::path base = {}) {
        namespace fs = std::filesystem;
        if (base.empty()) {
            const char* env = std::getenv("CITYDRIVE_BENCH_DIR");
            base = env ? fs::path(env) : fs::current_path();
        }
        std::string templ = (base / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed in " + base.string());
        path_ = templ;
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Everything but the disk syncs, to show what they cost.
class NoSyncFileOps : public cd::FileOps {
public:
    int Fsync(int) override { return 0; }
    int SyncDirectory(const std::filesystem::path&) override { return 0; }
};

// The shipped city City_0 as free ride, its traffic under way: the player's car, or null (the
// benchmark skipped) when the city did not load or spawned none.
inline VehicleCar* LoadCity0(benchmark::State& state, Engine& engine) {
    Game::GameData::CurrentProfile().SetIsStartTrack(false);
    if (!SceneManager::LoadScene("City_0")) {
        state.SkipWithError("City_0 did not load");
        return nullptr;
    }
    engine.RunFrames(4 * 60);  // the car spawned, the scene ready, the traffic under way
    VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
    if (!car) state.SkipWithError("no player car");
    return car;
}

// City_0 as above, with the player's car driving the traffic's loop, the same way every time.
// False (the benchmark skipped) when the city is not so.
inline bool DriveCity0Loop(benchmark::State& state, Engine& engine) {
    VehicleCar* car = LoadCity0(state, engine);
    if (!car) return false;
    GameObject* loop = SceneManager::GetActiveScene()->Find("Roads/Loop");
    if (!loop) {
        state.SkipWithError("no road loop");
        return false;
    }
    std::vector<GameObject*> nodes;
    for (auto& n : loop->children()) nodes.push_back(n.get());
    auto* driver = car->gameObject()->AddComponent<VehicleAiDriver>();
    driver->cruiseSpeed = 80;
    driver->SetWaypoints(nodes, 1);
    return true;
}

// Track 0 under way on top of that city, set up as the controller does but with nothing removed:
// a real run also removes the pick-ups, the cameras and the traffic, which makes its frame cheaper
// and would flatter the race. Its route, the race interface and the clock, with a limit the
// benchmark never reaches; `beforeStart` sees the set-up before the start button is pressed.
inline void StartTrack0(Game::MissionController& mission,
                        const std::function<void(Game::MissionController&)>& beforeStart = {}) {
    auto track = std::make_shared<Configs::TrackData>(*Utils::Configs::ConfigLoader::Load<Configs::TrackData>(0));
    track->RequiredTime = 1e9f;
    mission.trackData = track;
    for (auto* route : SceneManager::FindObjectsOfType<Game::CheckPointsMode>(true)) {
        bool run = route->IsTrack && route->TrackId == 0;
        if (run) mission.checkPoints = route;
        route->gameObject()->SetActive(run);
    }
    Templates::Instantiate("TrackUI");
    if (beforeStart) beforeStart(mission);
    UI::TrackUI::Instance->ShowStartTrackPanel(track->TrackName, track->RequiredTime, 0, track->Reward);
    UI::TrackUI::Instance->RunTrack();
}

}  // namespace cd::bench
