// A client frame with three remote cars: the cost of this device's networking (polling the rooms,
// applying the others' poses, smoothing their cars, sending its own pose) in one frame at 60 frames
// a second, the three others sending ten poses a second each. In-process rooms always; the room
// server too when CITYDRIVE_ROOM_SERVER names one (ws://127.0.0.1:PORT, started by
// scripts/room-server.sh), so that WebSocket and MessagePack are in the figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/network/in_process_backend.h"
#include "platform/network/network.h"
#include "platform/network/network_view.h"
#include "platform/network/room_server_backend.h"
#include "platform/physics/rigidbody.h"

namespace cd {
namespace {

// Moves a kinematic body as the network would, for the frame without networking.
struct BenchMover : Component {
    float x = 0;
    void FixedUpdate() override {
        x += 0.1f;
        GetComponent<Rigidbody>()->MovePosition({x, 0.5f, 0});
    }
};
CD_REGISTER_COMPONENT(BenchMover);

EngineOptions Options() {
    EngineOptions o;
    o.frameStep = 1.0 / 60.0;
    return o;
}

std::unique_ptr<NetworkBackend> Backend(const std::string& server) {
    if (server.empty()) return std::make_unique<InProcessBackend>();
    return std::make_unique<RoomServerBackend>(server);
}

// Polls the peers (outside the measured time) until the condition holds.
template <class F>
bool Wait(Engine& engine, std::vector<std::unique_ptr<NetworkClient>>& peers, F&& done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine.Step();
        for (auto& p : peers) p->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void ClientFrame(benchmark::State& state, const std::string& server) {
    Log::SetConsoleLevel(LogLevel::Error);
    Engine engine(Options());
    SceneManager::RegisterScene("BenchCity", [](Scene&) {});
    Network::UseServer(server);
    Network::SetTemplateFolder("Online/");
    Network::ConnectUsingSettings();
    std::vector<std::unique_ptr<NetworkClient>> peers;
    std::string room = "bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    if (!Wait(engine, peers, [] { return Network::IsConnectedAndReady(); }))
        return state.SkipWithError("no connection");
    Network::JoinOrCreateRoom(room, {});
    if (!Wait(engine, peers, [] { return Network::InRoom(); })) return state.SkipWithError("no room");
    Network::LoadLevel("BenchCity");
    engine.RunFrames(10);
    Network::Instantiate("Online/Car_0", {0, 1, -20}, {1, 0, 0, 0});
    std::vector<int> cars;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<NetworkClient>(Backend(server)));
        NetworkClient& p = *peers.back();
        p.Connect();
        if (!Wait(engine, peers, [&] { return p.IsConnectedAndReady(); })) return state.SkipWithError("peer");
        p.JoinRoom(room);
        if (!Wait(engine, peers, [&] { return p.InRoom(); })) return state.SkipWithError("peer room");
        cars.push_back(p.Spawn("Online/Car_" + std::to_string(i + 1), {i * 5.0f, 1, 0}, {1, 0, 0, 0}, false));
    }
    if (!Wait(engine, peers, [] { return SceneManager::FindObjectsOfType<NetworkView>().size() == 4; }))
        return state.SkipWithError("copies");

    int64_t frame = 0;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The others, ten poses a second each; not measured.
        for (size_t i = 0; i < peers.size(); ++i) {
            if (frame % 6 == static_cast<int64_t>(i * 2))
                peers[i]->SendPose({cars[i], {i * 5.0f, 1, frame * 0.2f}, {1, 0, 0, 0}, {0, 0, 12}});
            peers[i]->Poll();
        }
        // Against the server the frames keep the game's own pace, 60 a second, so the poses come at
        // the rate real players send them (the server drops what goes faster).
        if (!server.empty()) std::this_thread::sleep_until(next);
        next += std::chrono::microseconds(16667);
        auto t0 = std::chrono::steady_clock::now();
        engine.Step();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ++frame;
    }
    Network::Shutdown();
    for (auto& p : peers) p->Disconnect();
}

void BM_ClientFrame_ThreeRemoteCars_InProcess(benchmark::State& state) { ClientFrame(state, ""); }
BENCHMARK(BM_ClientFrame_ThreeRemoteCars_InProcess)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2);

void BM_ClientFrame_ThreeRemoteCars_RoomServer(benchmark::State& state) {
    const char* server = std::getenv("CITYDRIVE_ROOM_SERVER");
    if (!server) return state.SkipWithError("set CITYDRIVE_ROOM_SERVER=ws://127.0.0.1:PORT to measure the room server");
    ClientFrame(state, server);
}
// Ten seconds of frames at 60 a second.
BENCHMARK(BM_ClientFrame_ThreeRemoteCars_RoomServer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

// The same four car bodies moved each step without any networking: what the frame costs anyway.
void BM_ClientFrame_FourCarsWithoutNetwork(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Error);
    Engine engine(Options());
    for (int i = 0; i < 4; ++i) {
        GameObject* car = Templates::Instantiate("Car_" + std::to_string(i) + "_Game", {i * 5.0f, 1, 0}, {1, 0, 0, 0});
        if (i > 0) {
            car->GetComponent<Rigidbody>()->SetIsKinematic(true);
            car->AddComponent<BenchMover>();
        }
    }
    engine.RunFrames(10);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.Step();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(BM_ClientFrame_FourCarsWithoutNetwork)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
