// The window's frames.
//
// The 2D view: 2,000 pick-ups in view of the player's car, drawn with SDL's software renderer on
// the offscreen driver (no display), presented. Beside it, the floor of the renderer itself: the
// same picture as sprite copies (one prepared disc sprite copied 2,000 times, blended as the view
// blends its pick-ups), with the same clear and present and nothing of ours in between. And the
// shipped city City_0 as free ride shows it.
//
// The 3D view on OpenGL (Mesa's llvmpipe on the offscreen driver, 1280x720): City_0 in free ride at
// each quality level, the whole frame (our scene walk, batching and uploads, the shadow, bloom and
// interface passes, the swap and the GPU's work to the end: glFinish) and our CPU work alone (the
// frame submitted, the GPU's work left out); beside it the floor: the same triangles pre-built in
// one static buffer, drawn in one call with a plain lit shader on the same context. Where the city
// has no models of its own yet (no MeshFilter in it), stand-ins are put in: a box for every solid
// and every pick-up, a ground under it all. Then the scaled city of city_bench (scales 1 to 8)
// with the same stand-ins, for the draw calls and triangles a frame costs.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/window/font_cache.h"
#include "app/window/game_window.h"
#include "app/window/gl_program.h"
#include "app/window/interface_view.h"
#include "app/window/mesh_library.h"
#include "app/window/paint_list.h"
#include "app/window/scene_renderer.h"
#include "app/window/sdl_paint_target.h"
#include "app/window/world_view.h"
#include "bench_support.h"
#include "game/collectable_money_object.h"
#include "game/collectable_object.h"
#include "game/collectable_type.h"
#include "game/game_data.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scaled_city.h"

namespace {

constexpr int kPickUps = 2000;
constexpr int kWidth = 1280, kHeight = 720;

struct Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Sdl() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, 0);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    ~Sdl() {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// The window's frame as it is drawn: the city, the interface over it, presented.
void DrawFrames(benchmark::State& state, Sdl& sdl) {
    cd::app::SdlPaintTarget target(sdl.renderer);
    cd::app::FontCache fonts(target, cd::app::FontCache::BundledFont());
    cd::app::WorldView world;
    cd::app::InterfaceView ui(fonts);
    cd::app::PaintList frame;
    int drawn = 0;
    for (auto _ : state) {
        frame.Reset();
        drawn = world.Draw(frame, kWidth, kHeight);
        ui.Draw(frame);
        target.Play(frame);
        SDL_RenderPresent(sdl.renderer);
    }
    state.counters["drawn"] = drawn;
}

void BM_CityFrame(benchmark::State& state) {
    Sdl sdl;
    if (!sdl.renderer) return state.SkipWithError(SDL_GetError());
    cd::Engine engine;
    cd::Screen::SetResolution(kWidth, kHeight);
    // Flags for every pick-up, so each restores as not collected.
    Game::CollectedFlags(Game::GameData::CurrentProfile().CityStorage()[0], Game::CollectableType::Money)
        .resize(kPickUps);
    cd::GameObject* car = cd::GameObject::Create("Car");
    car->AddComponent<cd::Rigidbody>();
    car->AddComponent<cd::BoxCollider>()->SetSize({1.9f, 1.5f, 4.6f});
    cd::VehicleRegistry::RegisterPlayerVehicle(car->AddComponent<cd::VehicleCar>());
    // A grid over the view: 140 m from top to bottom, 250 m across.
    for (int i = 0; i < kPickUps; ++i) {
        cd::GameObject* p = cd::GameObject::Create("Money");
        p->transform()->SetPosition({-110.0f + (i % 50) * 4.4f, 0.0f, -50.0f + (i / 50) * 3.0f});
        auto* box = p->AddComponent<cd::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({3, 3, 3});
        p->AddComponent<Game::CollectableMoneyObject>();
    }
    engine.Step();
    DrawFrames(state, sdl);
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond);

void BM_BareSdlSprites(benchmark::State& state) {
    Sdl sdl;
    if (!sdl.renderer) return state.SkipWithError(SDL_GetError());
    // The disc the view draws for a money pick-up at its size (0.8 x 1.6 m at 720 px for 140 m).
    constexpr int kDisc = 16;
    SDL_Surface* disc = SDL_CreateRGBSurfaceWithFormat(0, kDisc, kDisc, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            float dx = x + 0.5f - kDisc / 2.0f, dy = y + 0.5f - kDisc / 2.0f;
            static_cast<Uint32*>(disc->pixels)[y * kDisc + x] =
                dx * dx + dy * dy <= kDisc * kDisc / 4.0f ? SDL_MapRGBA(disc->format, 64, 217, 89, 255) : 0;
        }
    SDL_Texture* sprite = SDL_CreateTextureFromSurface(sdl.renderer, disc);
    SDL_FreeSurface(disc);
    SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
    std::vector<SDL_FRect> rects;
    for (int i = 0; i < kPickUps; ++i)
        rects.push_back({20.0f + (i % 50) * 25.0f, 20.0f + (i / 50) * 17.0f, kDisc, kDisc});
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl.renderer, 158, 184, 140, 255);
        SDL_RenderClear(sdl.renderer);
        for (const SDL_FRect& r : rects) SDL_RenderCopyF(sdl.renderer, sprite, nullptr, &r);
        SDL_RenderPresent(sdl.renderer);
    }
    SDL_DestroyTexture(sprite);
}
BENCHMARK(BM_BareSdlSprites)->Unit(benchmark::kMillisecond);

void BM_City0Frame(benchmark::State& state) {
    Sdl sdl;
    if (!sdl.renderer) return state.SkipWithError(SDL_GetError());
    cd::Log::SetConsoleEnabled(false);
    cd::Engine engine;
    cd::Screen::SetResolution(kWidth, kHeight);
    cd::VehicleCar* car = cd::bench::LoadCity0(state, engine);
    if (!car) return;
    // On a street in the middle of the city, where most of it is in view.
    car->transform()->SetPosition({240, 0, 200});
    car->Stop();
    engine.RunFrames(2);
    DrawFrames(state, sdl);
}
BENCHMARK(BM_City0Frame)->Unit(benchmark::kMillisecond);

// ---- The 3D view ----

// The game's window on OpenGL, 1280x720, on the offscreen driver.
std::unique_ptr<cd::app::GameWindow> OpenGlWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    cd::app::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    auto window = std::make_unique<cd::app::GameWindow>(options);
    if (window->view() != cd::app::ViewKind::ThreeD) {
        state.SkipWithError("no OpenGL 3.3 context");
        return nullptr;
    }
    return window;
}

// Stand-ins where the city has no models yet: a box for every solid without a rigidbody, one for
// every pick-up and speed camera, a ground under the city.
void PutStandIns(cd::app::MeshLibrary& meshes, float groundSide, glm::vec3 groundCentre) {
    if (cd::SceneManager::FindObjectOfType<cd::MeshFilter>()) return;
    meshes.Put("bench/box", cd::app::SceneRenderer::UnitBox());
    meshes.Put("bench/pickup", cd::app::SceneRenderer::UnitBox());
    auto solid = std::make_shared<cd::Material>("bench_solid", cd::Color(0.72f, 0.68f, 0.62f, 1));
    auto pickup = std::make_shared<cd::Material>("bench_pickup", cd::Color(0.98f, 0.85f, 0.2f, 1));
    auto look = [](cd::GameObject* on, const std::string& mesh, std::shared_ptr<cd::Material> m, glm::vec3 at,
                   glm::vec3 size) {
        cd::GameObject* go = cd::GameObject::Create("Look", on);
        go->transform()->SetLocalPosition(at);
        go->transform()->SetLocalScale(size);
        go->AddComponent<cd::MeshFilter>()->SetMeshName(mesh);
        go->AddComponent<cd::MeshRenderer>()->SetSharedMaterial(std::move(m));
    };
    std::vector<cd::GameObject*> solids, pickups;
    for (cd::BoxCollider* box : cd::SceneManager::FindObjectsOfType<cd::BoxCollider>()) {
        cd::GameObject* go = box->gameObject();
        if (go->GetComponentInParent<cd::VehicleCar>() || go->GetComponentInChildren<cd::MeshRenderer>(true)) continue;
        if (go->GetComponent<Game::CollectableObject>())
            pickups.push_back(go);
        else if (!box->isTrigger() && !box->attachedRigidbody())
            solids.push_back(go);
    }
    for (cd::GameObject* go : solids) {
        auto* box = go->GetComponent<cd::BoxCollider>();
        look(go, "bench/box", solid, box->center(), box->size());
    }
    for (cd::GameObject* go : pickups) look(go, "bench/pickup", pickup, {0, 1, 0}, glm::vec3(1.2f));
    cd::GameObject* ground = cd::GameObject::Create("Ground");
    ground->transform()->SetPosition(groundCentre - glm::vec3(0, 0.05f, 0));
    ground->transform()->SetLocalScale({groundSide, 0.1f, groundSide});
    ground->AddComponent<cd::MeshFilter>()->SetMeshName("bench/box");
    ground->AddComponent<cd::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<cd::Material>("bench_ground", cd::Color(0.45f, 0.5f, 0.42f, 1)));
}

void RenderCounters(benchmark::State& state, const cd::app::GameWindow& window) {
    nlohmann::json summary;
    window.Report(summary);
    state.counters["draw_calls"] = summary["render"]["drawCalls"].get<double>();
    state.counters["triangles"] = summary["render"]["triangles"].get<double>();
}

// City_0 in free ride from the middle of the city, drawn enough times for the unmoving geometry to
// be batched.
struct City0Gl {
    cd::Engine engine;
    std::unique_ptr<cd::app::GameWindow> window;
    bool ready = false;
    explicit City0Gl(benchmark::State& state) {
        cd::Log::SetConsoleEnabled(false);
        window = OpenGlWindow(state);
        if (!window) return;
        cd::VehicleCar* car = cd::bench::LoadCity0(state, engine);
        if (!car) return;
        PutStandIns(*window->meshes(), 700.0f, {250, 0, 250});
        car->transform()->SetPosition({240, 0, 200});
        car->Stop();
        engine.RunFrames(60);
        for (int i = 0; i < 40; ++i) window->Draw();
        glFinish();
        ready = true;
    }
};

// The whole frame to the GPU's end, with the interface or, without it (its canvases off), the 3D
// picture alone.
void City0Frame3D(benchmark::State& state, bool withInterface) {
    City0Gl city(state);
    if (!city.ready) return;
    cd::QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
    if (!withInterface)
        for (cd::Canvas* c : cd::SceneManager::FindObjectsOfType<cd::Canvas>()) c->SetEnabled(false);
    for (int i = 0; i < 3; ++i) city.window->Draw();
    for (auto _ : state) {
        city.window->Draw();
        city.window->Present();
        glFinish();
    }
    RenderCounters(state, *city.window);
    state.SetLabel(cd::QualitySettings::names()[cd::QualitySettings::GetQualityLevel()]);
}

void BM_City0Frame3D(benchmark::State& state) { City0Frame3D(state, true); }
BENCHMARK(BM_City0Frame3D)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_City0World3D(benchmark::State& state) { City0Frame3D(state, false); }
BENCHMARK(BM_City0World3D)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Our CPU work of the same frame: the walk, culling, batching, uniform and buffer uploads and the
// calls that hand the work to GL, without waiting for the GPU (llvmpipe's threads) to finish it.
void BM_City0Cpu3D(benchmark::State& state) {
    City0Gl city(state);
    if (!city.ready) return;
    cd::QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) city.window->Draw();
    for (auto _ : state) {
        city.window->Draw();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    RenderCounters(state, *city.window);
    state.SetLabel(cd::QualitySettings::names()[cd::QualitySettings::GetQualityLevel()]);
}
BENCHMARK(BM_City0Cpu3D)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr const char* kFloorVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
uniform mat4 viewProjection;
out vec4 vColor;
void main() {
    vColor = vec4(color.rgb * (0.42 + 0.78 * abs(dot(normalize(normal), vec3(-0.45, 0.8, -0.35)))), 1.0);
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";
constexpr const char* kFloorFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// The floor: what the frame drew, as one static buffer in world space, in one draw call, cleared
// and swapped on the same context at the same size.
void BM_City0Floor3D(benchmark::State& state) {
    City0Gl city(state);
    if (!city.ready) return;
    cd::app::MeshData mesh = city.window->scene()->WorldMesh();
    cd::app::GlProgram program;
    program.Build("floor", kFloorVertex, kFloorFragment);
    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(cd::app::MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    using V = cd::app::MeshVertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, color)));
    const cd::Camera* camera = cd::Camera::main();
    glm::mat4 vp = camera->projectionMatrix() * camera->viewMatrix();
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.62f, 0.74f, 0.86f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        program.Use();
        glUniformMatrix4fv(program["viewProjection"], 1, GL_FALSE, &vp[0][0]);
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
        city.window->Present();
        glFinish();
    }
    state.counters["draw_calls"] = 1;
    state.counters["triangles"] = static_cast<double>(mesh.triangles());
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
}
BENCHMARK(BM_City0Floor3D)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scaled city (city_bench's) with stand-ins, seen by the chase camera behind the player's car
// at High quality: the draw calls and triangles of a frame as the city grows.
void BM_ScaledCity3D(benchmark::State& state) {
    cd::Log::SetConsoleEnabled(false);
    cd::Engine engine;
    auto window = OpenGlWindow(state);
    if (!window) return;
    const int scale = static_cast<int>(state.range(0));
    cd::bench::City city = cd::bench::Build(scale);
    PutStandIns(*window->meshes(), city.side * 1.2f, {city.side / 2, 0, city.side / 2});
    cd::GameObject* cam = cd::Templates::Instantiate("chase_camera");
    cam->GetComponent<cd::ChaseCamera>()->SetTarget(cd::VehicleRegistry::ActivePlayerVehicle()->transform());
    engine.RunFrames(120);
    for (int i = 0; i < 40; ++i) window->Draw();
    glFinish();
    for (auto _ : state) {
        window->Draw();
        window->Present();
        glFinish();
    }
    RenderCounters(state, *window);
    state.counters["objects"] = static_cast<double>(cd::Object::LiveCount());
    state.SetComplexityN(scale);
}
BENCHMARK(BM_ScaledCity3D)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
