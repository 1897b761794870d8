// The 3D view on OpenGL (Mesa's llvmpipe on SDL's offscreen driver, and under Xvfb): probes of
// the picture that fail when it is wrong, and the meshes' files.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/screen_record.h"
#include "app/window/gl_paint_target.h"
#include "app/window/gl_program.h"
#include "app/window/interface_view.h"
#include "app/window/mesh_library.h"
#include "app/window/scene_renderer.h"
#include "app/window/world_view.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/bloom.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality_settings.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "race/check_point_trigger.h"
#include "race/check_points_mode.h"
#include "race/mission_controller.h"
#include "ui/windows/garage.h"
#include "window_fixture.h"

namespace cd::test {
namespace {

// The game's resources with the test meshes beside them as "test_meshes/NAME" and the test scene
// "MeshTest" among the scenes (under 2 MB, copied for each test).
class MeshResources {
public:
    MeshResources() {
        namespace fs = std::filesystem;
        // Copied, not linked: the resources' own walks name files by their real paths.
        fs::copy(SourceResourcesDir(), dir_.path(), fs::copy_options::recursive);
        fs::copy(FixturesDir() / "meshes", dir_ / "test_meshes", fs::copy_options::recursive);
        fs::copy_file(FixturesDir() / "meshes/mesh_test_scene.json", dir_ / "scenes/MeshTest.json");
    }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

// Log lines of the error level while it lives.
struct ErrorLines {
    std::vector<std::string> lines;
    int id = Log::AddSink([this](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) lines.emplace_back(text);
    });
    ~ErrorLines() { Log::RemoveSink(id); }
    int Naming(const std::string& what) const {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.find(what) != std::string::npos; }));
    }
};

// A file is flattened into the drawn mesh with its node's transform and its colours (the
// material's base colour times the vertex colour); a file that does not make a mesh is refused
// with one log line naming it, once, however often it is asked for.
TEST(MeshLibraryTest, AFileIsFlattenedWithItsColoursAndABadOneIsRefusedOnceNamingIt) {
    MeshResources resources;
    EngineOptions options;
    options.resources = resources.path();
    Engine engine(options);
    app::MeshLibrary library;
    const app::MeshData* box = library.Get("test_meshes/tinted_box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->triangles(), 12u);
    EXPECT_NEAR(box->min.y, 0.0f, 1e-5f) << "the node's translation is applied";
    EXPECT_NEAR(box->max.y, 1.0f, 1e-5f);
    EXPECT_FALSE(box->translucent);
    for (const app::MeshVertex& v : box->vertices) {
        glm::vec4 expected = v.position.y < 0.5f ? glm::vec4(1, 0.5f, 0.25f, 1) : glm::vec4(0.5f, 0.5f, 0.25f, 1);
        EXPECT_NEAR(glm::distance(v.color, expected), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
    EXPECT_EQ(library.Get("test_meshes/tinted_box"), box) << "read once, kept";
    EXPECT_NEAR(library.Get("test_meshes/glow_box")->vertices[0].emissive.x, 1.0f, 1e-6f);

    struct Case {
        std::string name, file, why;
    };
    for (const Case& c : {Case{"test_meshes/bad_buffer", "bad_buffer.gltf", ""},
                          Case{"test_meshes/no_triangles", "no_triangles.gltf", "no triangles"},
                          Case{"test_meshes/missing", "test_meshes/missing.gltf", "missing"}}) {
        SCOPED_TRACE(c.name);
        ErrorLines errors;
        EXPECT_EQ(library.Get(c.name), nullptr);
        EXPECT_EQ(library.Get(c.name), nullptr);
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_EQ(errors.Naming(c.file), 1) << errors.lines[0];
        if (!c.why.empty()) {
            EXPECT_EQ(errors.Naming(c.why), 1) << errors.lines[0];
        }
    }
}

// Pixels whose colour points the way `c` does (the same hue and saturation, any brightness):
// light and shade change how bright a surface is, not what colour it is.
bool SameColour(SDL_Color px, glm::vec3 c, float cosine = 0.985f) {
    glm::vec3 p(px.r, px.g, px.b);
    if (glm::length(p) < 12.0f) return false;
    return glm::dot(glm::normalize(p), glm::normalize(c)) > cosine;
}

int CountColour(const Surface& shot, const SDL_Rect& r, glm::vec3 c) {
    int n = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, shot.s->h); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, shot.s->w); ++x) n += SameColour(shot.At(x, y), c);
    return n;
}

float Brightness(SDL_Color c) { return (c.r + c.g + c.b) / 3.0f; }

class SceneViewTest : public WindowFixture {
protected:
    explicit SceneViewTest(bool boot = true) : WindowFixture(app::ViewKind::ThreeD, boot) {}
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(window->view(), app::ViewKind::ThreeD) << "no OpenGL 3.3 from Mesa on the offscreen driver";
    }
    void TearDown() override {
        QualitySettings::SetQualityLevel(QualitySettings::levelCount() - 1);
        WindowFixture::TearDown();
    }
    std::filesystem::path Resources() const override { return resources.path(); }

    // Where the engine's main camera sees the point, in window pixels (y down).
    static glm::ivec2 Pixel(glm::vec3 world) {
        glm::vec3 p = Camera::main()->WorldToScreenPoint(world);
        EXPECT_GT(p.z, 0.0f) << "in front of the camera";
        return {static_cast<int>(p.x), Screen::height() - 1 - static_cast<int>(p.y)};
    }
    static SDL_Color At(const Surface& shot, glm::vec3 world) {
        glm::ivec2 p = Pixel(world);
        return shot.At(std::clamp(p.x, 0, shot.s->w - 1), std::clamp(p.y, 0, shot.s->h - 1));
    }
    static void HideInterface() {
        for (Canvas* c : SceneManager::FindObjectsOfType<Canvas>()) c->SetEnabled(false);
    }

    static MeshRenderer* AddMesh(GameObject* go, const std::string& mesh, Color colour) {
        go->AddComponent<MeshFilter>()->SetMeshName(mesh);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::make_shared<Material>(go->name(), colour));
        return r;
    }
    static GameObject* Box(const std::string& name, glm::vec3 at, glm::vec3 size, Color colour,
                           const std::string& mesh = "test_meshes/box") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->transform()->SetLocalScale(size);
        AddMesh(go, mesh, colour);
        return go;
    }
    static Camera* MainCamera(glm::vec3 at, glm::vec3 look) {
        GameObject* go = GameObject::Create("Camera");
        go->SetTag(Camera::kMainCameraTag);
        go->transform()->SetPosition(at);
        go->transform()->LookAt(look);
        return go->AddComponent<Camera>();
    }

    MeshResources resources;
};

class CodeSceneTest : public SceneViewTest {
protected:
    CodeSceneTest() : SceneViewTest(false) {}
};

// Free ride in city 0 behind the player's car: its paint fills the view below the middle, and a
// new colour shows there on the next frame drawn.
TEST_F(SceneViewTest, ThePlayersPaintFillsTheViewBelowTheCentreAndARepaintShowsAtOnce) {
    VehicleCar* car = EnterCity();
    ASSERT_NE(car, nullptr);
    HideInterface();
    // The painted body: the car's own model where it has one, else a box of its size.
    MeshRenderer* paint = nullptr;
    for (MeshRenderer* r : car->gameObject()->GetComponentsInChildren<MeshRenderer>())
        if (r->sharedMaterial() && r->sharedMaterial()->name().find("paint") != std::string::npos &&
            r->GetComponent<MeshFilter>())
            paint = r;
    if (!paint) {
        GameObject* body = GameObject::Create("Body");
        body->transform()->SetParent(car->transform(), false);
        auto* box = car->GetComponent<BoxCollider>();
        body->transform()->SetLocalPosition(box->center());
        body->transform()->SetLocalScale(box->size());
        paint = AddMesh(body, "test_meshes/box", Color(0.8f, 0.1f, 0.1f, 1.0f));
    }
    PutCar(*car, car->transform()->position());
    Frames(60);  // the chase camera settles behind it
    SDL_Rect below{Screen::width() * 2 / 5, Screen::height() / 2, Screen::width() / 5, Screen::height() / 4};
    auto share = [&](const Surface& s, Color c) { return CountColour(s, below, c) / float(below.w * below.h); };
    // Colours nothing else in a city has, so that what shows them is the car. A model's windows,
    // lights and wheels are not paint: a share of the region is enough.
    Color magenta(0.8f, 0.1f, 0.7f, 1.0f), lime(0.45f, 0.9f, 0.05f, 1.0f);
    paint->sharedMaterial()->SetColor(magenta);
    Surface first;
    Shot(first);
    EXPECT_GT(share(first, magenta), 0.15f) << "the car's paint below the middle";
    EXPECT_LT(share(first, lime), 0.01f);
    // Above the middle is the city ahead, not the car.
    SDL_Rect above{below.x, Screen::height() / 8, below.w, below.h};
    EXPECT_LT(CountColour(first, above, magenta), below.w * below.h / 100);

    paint->sharedMaterial()->SetColor(lime);
    Surface repainted;
    Shot(repainted);
    EXPECT_GT(share(repainted, lime), 0.15f);
    EXPECT_LT(share(repainted, magenta), 0.01f);
}

// The route's current gate, given a look, is drawn where the engine's camera projects it: the one
// projection serves the picture and the waypoint marker.
TEST_F(SceneViewTest, TheGateDrivenForIsDrawnWhereTheEngineCameraProjectsIt) {
    VehicleCar* car = EnterCity();
    ASSERT_NE(car, nullptr);
    HideInterface();
    BoxCollider* bar = CurrentGateBar();
    ASSERT_NE(bar, nullptr);
    glm::vec3 centre = bar->worldShape().center;
    // The marking: a box over the gate's volume, in the gate colour of the map view.
    GameObject* mark = GameObject::Create("Mark");
    mark->transform()->SetParent(bar->transform(), false);
    mark->transform()->SetLocalPosition(bar->center());
    mark->transform()->SetLocalScale(glm::max(bar->size(), glm::vec3(0.5f)));
    Color orange = app::WorldView::kGate;
    AddMesh(mark, "test_meshes/box", orange);
    // Behind the gate, facing it, off to one side so it is not in the middle of the picture.
    glm::vec3 back = bar->transform()->forward();
    back.y = 0;
    back = glm::normalize(back);
    glm::vec3 side{back.z, 0, -back.x};
    car->transform()->SetPosition(centre - back * 28.0f + side * 5.0f - glm::vec3(0, centre.y, 0));
    car->transform()->LookAt(car->transform()->position() + back);
    car->Stop();
    Frames(90);
    Surface shot;
    Shot(shot);
    glm::vec3 seen = Camera::main()->WorldToScreenPoint(centre);
    ASSERT_GT(seen.z, 0.0f);
    ASSERT_GT(seen.x, 0.0f);
    ASSERT_LT(seen.x, Screen::width());
    EXPECT_TRUE(SameColour(At(shot, centre), orange)) << "at the gate's projection";
    // A small square round the projection is mostly the gate; a square as far off to the side is not.
    glm::ivec2 p = Pixel(centre);
    SDL_Rect around{p.x - 4, p.y - 4, 9, 9};
    EXPECT_GT(CountColour(shot, around, orange), 60);
    SDL_Rect away{p.x + (p.x < Screen::width() / 2 ? 300 : -300), p.y - 4, 9, 9};
    EXPECT_LT(CountColour(shot, away, orange), 5);
}

// High quality casts shadows from a shadow map: the ground beside a pillar, away from the sun,
// is darker than the open ground. Low has no shadow map, only a blob under each car. The level
// changes what the same window draws at once.
TEST_F(CodeSceneTest, HighQualityCastsShadowsLowDrawsABlobUnderTheCarOnly) {
    MainCamera({0, 12, -14}, {0, 0, 4});
    Box("Ground", {0, -0.1f, 0}, {80, 0.2f, 80}, Color(0.8f, 0.8f, 0.8f, 1));
    Box("Pillar", {0, 4, 6}, {2, 8, 2}, Color(0.5f, 0.5f, 0.55f, 1));
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({-5, 0, 0});
    car->AddComponent<BoxCollider>()->SetSize({1.9f, 1.5f, 4.6f});
    car->GetComponent<BoxCollider>()->SetCenter({0, 0.75f, 0});
    car->AddComponent<Rigidbody>()->SetIsKinematic(true);
    car->AddComponent<VehicleCar>();

    // The pillar's shadow falls away from the sun; beyond the car's end only a blob would reach.
    glm::vec3 sun = app::SceneRenderer::SunDirection();
    glm::vec3 shade = glm::vec3(0, 0, 6) + glm::vec3(sun.x, 0, sun.z) / -sun.y * 4.0f;
    glm::vec3 open{-4, 0, 8};
    glm::vec3 nearCar{-5, 0, -2.45f};
    auto shot = [&](int level, Surface& s) {
        QualitySettings::SetQualityLevel(level);
        Shot(s);
    };
    Surface high, low;
    shot(2, high);
    shot(0, low);
    float open_high = Brightness(At(high, open)), open_low = Brightness(At(low, open));
    EXPECT_NEAR(open_high, open_low, 4.0f) << "open ground is lit alike";
    EXPECT_LT(Brightness(At(high, shade)), open_high * 0.8f) << "the pillar's shadow at High";
    EXPECT_NEAR(Brightness(At(low, shade)), open_low, 4.0f) << "no shadow map at Low";
    EXPECT_LT(Brightness(At(low, nearCar)), open_low * 0.93f) << "the blob under the car at Low";
    EXPECT_NEAR(Brightness(At(high, nearCar)), open_high, 4.0f) << "no blob at High, and the sun is behind";
    int differ = 0;
    for (int y = 0; y < high.s->h; y += 2)
        for (int x = 0; x < high.s->w; x += 2) differ += !Near(high.At(x, y), low.At(x, y), 10);
    EXPECT_GT(differ, 500) << "Low and High differ in their shadows";
}

// The camera's bloom makes a bright object glow beyond its edges, by the component's values;
// switched off, or at Low quality, its edge is sharp.
TEST_F(CodeSceneTest, BloomWidensABrightObjectsGlowAndLowQualityHasNone) {
    Camera* camera = MainCamera({0, 2, -10}, {0, 2, 0});
    Box("Backdrop", {0, 2, 8}, {60, 30, 1}, Color(0.06f, 0.06f, 0.08f, 1));
    Box("Lamp", {0, 2, 0}, {1, 1, 1}, Color(1, 1, 1, 1), "test_meshes/glow_box");
    auto* bloom = camera->gameObject()->AddComponent<Bloom>();
    bloom->SetThreshold(0.3f);
    bloom->SetIntensity(1.5f);
    bloom->SetBlurSize(2.0f);
    bloom->SetBlurIterations(2);
    glm::ivec2 centre = Pixel({0, 2, 0});
    auto glowWidth = [&]() {
        Surface s;
        Shot(s);
        float dark = Brightness(s.At(10, centre.y));
        int n = 0;
        for (int x = 0; x < s.s->w; ++x) n += Brightness(s.At(x, centre.y)) > dark + 12.0f;
        return n;
    };
    int glowing = glowWidth();
    bloom->SetEnabled(false);
    int sharp = glowWidth();
    EXPECT_GT(sharp, 10) << "the lamp itself";
    EXPECT_GT(glowing, sharp + 8) << "the glow round it";
    bloom->SetEnabled(true);
    QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(glowWidth(), sharp) << "no bloom at Low";
    QualitySettings::SetQualityLevel(2);
    bloom->SetIntensity(3.0f);
    EXPECT_GT(glowWidth(), glowing) << "stronger with more intensity";
}

// What stands still is batched, what moves is instanced: two hundred boxes cost the draw calls of
// ten. A batched box that moves is drawn where it is now, not where it stood.
TEST_F(CodeSceneTest, ManyBoxesCostAFewDrawCallsAndABatchedBoxThatMovesIsDrawnWhereItIs) {
    MainCamera({0, 30, -40}, {0, 0, 10});
    Box("Ground", {0, -0.1f, 0}, {200, 0.2f, 200}, Color(0.8f, 0.8f, 0.8f, 1));
    auto calls = [&] {
        window->Draw();
        return window->scene()->stats().drawCalls;
    };
    auto material = std::make_shared<Material>("crates", Color(0.9f, 0.5f, 0.1f, 1));
    std::vector<GameObject*> crates;
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i) {
            int k = static_cast<int>(crates.size());
            GameObject* go = Box("Crate", {-30.0f + (k % 20) * 3.0f, 0.5f, (k / 20) * 3.0f}, glm::vec3(1.0f), {});
            go->GetComponent<MeshRenderer>()->SetSharedMaterial(material);
            crates.push_back(go);
        }
    };
    add(10);
    int ten = calls();
    add(190);
    EXPECT_EQ(calls(), ten) << "instanced while they are new";
    for (int i = 0; i < 40; ++i) window->Draw();
    int settled = calls();
    EXPECT_LE(settled, ten) << "batched once they stand still";
    // Every crate drawn: the last one too.
    Surface all;
    Shot(all);
    Color orange(0.9f, 0.5f, 0.1f, 1);
    EXPECT_TRUE(SameColour(At(all, crates.back()->transform()->position() + glm::vec3(0, 0.5f, 0)), orange));

    GameObject* moved = crates.front();
    glm::vec3 from = moved->transform()->position(), to{20, 0.5f, -10};
    moved->transform()->SetPosition(to);
    Surface after;
    Shot(after);
    EXPECT_TRUE(SameColour(At(after, to + glm::vec3(0, 0.5f, 0)), orange)) << "where it is now";
    EXPECT_FALSE(SameColour(At(after, from + glm::vec3(0, 0.5f, 0)), orange)) << "not where it stood";
}

// A material with alpha below 1 (the ghost car's) is drawn translucent: what is behind it shows
// through, and it still tints what it covers; at alpha 1 it hides it.
TEST_F(CodeSceneTest, ATranslucentMaterialLetsWhatIsBehindItShowThrough) {
    MainCamera({0, 2, -10}, {0, 2, 0});
    Box("Backdrop", {0, 2, 8}, {60, 30, 1}, Color(0.1f, 0.2f, 0.9f, 1));
    MeshRenderer* ghost =
        Box("Ghost", {0, 2, 0}, {3, 3, 3}, Color(0.9f, 0.1f, 0.1f, 0.5f))->GetComponent<MeshRenderer>();
    glm::vec3 at{0, 2, -1.5f};  // its face towards the camera
    Surface half;
    Shot(half);
    SDL_Color mixed = At(half, at);
    ghost->sharedMaterial()->SetColor(Color(0.9f, 0.1f, 0.1f, 1.0f));
    Surface solid;
    Shot(solid);
    SDL_Color hidden = At(solid, at);
    EXPECT_TRUE(SameColour(hidden, {0.9f, 0.1f, 0.1f}));
    EXPECT_GT(mixed.r, 60) << "tinted by the ghost";
    EXPECT_GT(mixed.b, hidden.b * 2) << "the backdrop shows through";
    EXPECT_LT(mixed.r, hidden.r - 20);
}

// A scene that names meshes that do not read still loads: each bad one is refused with one line
// naming its file and not drawn; the good one is drawn where the camera sees it.
TEST_F(CodeSceneTest, ABadMeshIsRefusedNamingItsFileAndTheSceneStillLoadsAndDraws) {
    ErrorLines errors;
    ASSERT_TRUE(SceneManager::LoadScene("MeshTest"));
    Frames(2);
    Surface first, shot;
    Shot(first);
    Shot(shot);  // drawn twice: still one line each
    EXPECT_EQ(errors.Naming("bad_buffer.gltf"), 1);
    EXPECT_EQ(errors.Naming("no_triangles.gltf"), 1);
    EXPECT_EQ(errors.Naming("test_meshes/missing.gltf"), 1);
    EXPECT_EQ(errors.lines.size(), 3u);
    GameObject* good = SceneManager::GetActiveScene()->Find("Good");
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(SameColour(At(shot, good->transform()->position()), {0.1f, 0.3f, 0.9f}));
    // Where the refused ones stand, the backdrop shows.
    for (const char* name : {"BadBuffer", "NoTriangles", "Missing"}) {
        GameObject* bad = SceneManager::GetActiveScene()->Find(name);
        ASSERT_NE(bad, nullptr) << name;
        EXPECT_FALSE(SameColour(At(shot, bad->transform()->position()), {0.9f, 0.2f, 0.6f}, 0.95f)) << name;
    }
}

// The garage's car on display in 3D, in its paint (a new colour shows at once), between the
// garage window's backdrop and its buttons and thumbnails, which it never covers.
TEST_F(SceneViewTest, TheGaragesCarStandsIn3dInItsPaintBehindTheButtonsAndThumbnails) {
    ToMenu();
    auto* garage = dynamic_cast<UI::Windows::Garage*>(UI::Windows::Window::CurrentWindow());
    ASSERT_NE(garage, nullptr);
    GameObject* model = garage->cars[garage->Index()].get();
    ASSERT_TRUE(model->activeInHierarchy());
    // The painted body as a model: the model's own where it has one, else a box of a car's size.
    MeshRenderer* paint = nullptr;
    for (MeshRenderer* r : model->GetComponentsInChildren<MeshRenderer>())
        if (r->GetComponent<MeshFilter>() && r->sharedMaterial() &&
            r->sharedMaterial()->name().find("paint") != std::string::npos)
            paint = r;
    if (!paint) {
        paint = model->GetComponentInChildren<MeshRenderer>();
        ASSERT_NE(paint, nullptr);
        GameObject* body = paint->gameObject();
        body->AddComponent<MeshFilter>()->SetMeshName("test_meshes/box");
        body->transform()->SetLocalPosition({0, 0.7f, 0});
        body->transform()->SetLocalScale({4.2f, 1.4f, 1.8f});
    }
    // Larger than life, so that it stands behind buttons and thumbnails.
    paint->transform()->SetLocalScale(paint->transform()->localScale() * 1.6f);
    Color red(0.85f, 0.08f, 0.08f, 1.0f), green(0.1f, 0.75f, 0.15f, 1.0f);
    paint->sharedMaterial()->SetColor(red);
    Frames(2);
    glm::ivec2 floor = Pixel(garage->spawnPoint->transform()->position());
    SDL_Rect room{floor.x - Screen::width() / 6, floor.y - Screen::height() / 6, Screen::width() / 3,
                  Screen::height() / 6};
    Surface shot;
    Shot(shot);
    EXPECT_GT(CountColour(shot, room, red), room.w * room.h / 10) << "the car, in 3D, where the camera sees it";
    paint->sharedMaterial()->SetColor(green);
    Surface repainted;
    Shot(repainted);
    EXPECT_GT(CountColour(repainted, room, green), room.w * room.h / 10);
    EXPECT_LT(CountColour(repainted, room, red), room.w * room.h / 100);
    paint->sharedMaterial()->SetColor(red);
    // Every button and thumbnail drawn keeps its face where it is drawn, over the car: where the
    // car stands behind them (seen with the interface's canvases off), they still show.
    std::vector<std::pair<std::string, glm::ivec2>> faces;
    for (const EventSystem::Widget& w : EventSystem::Widgets()) {
        auto* image = dynamic_cast<const Image*>(w.widget);
        const Button* b = image ? image->gameObject()->GetComponent<Button>() : nullptr;
        if (!b || b->image() != image) continue;
        SDL_FRect r = WindowRectOf(*b->gameObject());
        if (r.w < 8 || r.h < 8 || SameColour(app::ToSdl(app::InterfaceView::FaceColour(*image)), red, 0.99f)) continue;
        int inset = static_cast<int>(app::SpriteLook::kFrameWidth) + 3;
        faces.push_back({b->gameObject()->name(), {static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y) + inset}});
    }
    for (auto& [name, at] : faces)
        EXPECT_FALSE(SameColour(shot.At(at.x, at.y), red, 0.99f)) << name << " is covered by the car";
    std::vector<Canvas*> canvases = SceneManager::FindObjectsOfType<Canvas>();
    for (Canvas* c : canvases) c->SetEnabled(false);
    Surface bare;
    Shot(bare);
    for (Canvas* c : canvases) c->SetEnabled(true);
    int behind = 0;
    for (auto& [name, at] : faces) behind += SameColour(bare.At(at.x, at.y), red, 0.99f);
    EXPECT_GE(behind, 3) << "the car stands behind some of them";
}

// An unchanged menu is not drawn again; a click that changes it is drawn.
TEST_F(SceneViewTest, AnUnchangedMenuIsNotDrawnAgainUntilSomethingChanges) {
    ToMenu();
    Frames(30);
    for (int i = 0; i < 5; ++i) window->AfterFrame();
    int64_t before = window->framesDrawn();
    for (int i = 0; i < 30; ++i) {
        Frame();
        window->AfterFrame();
    }
    EXPECT_EQ(window->framesDrawn(), before) << "nothing changed, nothing drawn";
    auto* garage = dynamic_cast<UI::Windows::Window*>(UI::Windows::Window::CurrentWindow());
    ASSERT_NE(garage, nullptr);
    auto texts = app::ScreenRecord::VisibleTexts("Settings");
    ASSERT_FALSE(texts.empty());
    Click(*texts.back()->gameObject());
    window->AfterFrame();
    EXPECT_GT(window->framesDrawn(), before);
}

// Every shader of the 3D view and its interface pass compiles and links on an OpenGL ES 3.0
// context too (Mesa's, on the offscreen driver), with the version line chosen for it.
TEST(SceneViewShaders, EveryProgramBuildsOnOpenGlEs30) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* w = SDL_CreateWindow("es", 0, 0, 64, 64, SDL_WINDOW_OPENGL);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    SDL_GLContext gl = SDL_GL_CreateContext(w);
    ASSERT_NE(gl, nullptr) << SDL_GetError();
    app::KeepGlDriversLoaded();
    EXPECT_FALSE(epoxy_is_desktop_gl());
    EXPECT_EQ(app::GlProgram::Header().rfind("#version 300 es\n", 0), 0u);
    {
        // And a frame drawn with every pass (shadow map, multisampling, bloom, the interface) raises
        // no GL error there.
        Engine engine;
        Screen::SetResolution(64, 64);
        app::MeshLibrary meshes;
        meshes.Put("box", app::SceneRenderer::UnitBox());
        GameObject* eye = GameObject::Create("Camera");
        eye->SetTag(Camera::kMainCameraTag);
        eye->transform()->SetPosition({0, 2, -6});
        eye->AddComponent<Camera>();
        eye->AddComponent<Bloom>();
        GameObject* box = GameObject::Create("Box");
        box->AddComponent<MeshFilter>()->SetMeshName("box");
        box->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>("m", colors::white));
        app::PaintList frame;
        frame.Clip(nullptr);
        frame.Triangles({{{0, 0}, {255, 0, 0, 255}, {0, 0}},
                         {{10, 0}, {255, 0, 0, 255}, {0, 0}},
                         {{0, 10}, {255, 0, 0, 255}, {0, 0}}});
        EXPECT_NO_THROW({
            app::GlPaintTarget paint;
            app::SceneRenderer scene(meshes);
            for (int level : {2, 0}) {
                QualitySettings::SetQualityLevel(level);
                scene.Prepare();
                scene.Draw(64, 64);
                paint.SetSize(64, 64);
                paint.Play(frame);
                EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "at level " << level;
            }
        });
        QualitySettings::SetQualityLevel(QualitySettings::levelCount() - 1);
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A headless run loads no OpenGL library at all.
TEST(SceneViewBinary, AHeadlessRunLoadsNoGl) {
    TempDir data;
    GameRun run = RunShell("LD_DEBUG=libs " + GameBinary().string() + " run --quiet --frames 3 --data-dir " +
                           data.path().string() + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.output.find("calling init"), std::string::npos) << "the loader's account of what it loads";
    for (const char* lib : {"libGL.so", "libGLX", "libEGL.so", "_dri.so", "libOpenGL"})
        EXPECT_EQ(run.output.find(lib), std::string::npos) << lib;
}

// The binary: the 3D view on the offscreen driver and under Xvfb, reported in the summary;
// `--view 2d` and a driver without OpenGL 3.3 draw the 2D view, the latter saying why.
TEST(SceneViewBinary, TheSummaryReportsTheViewAndAMachineWithoutGl33FallsBackTo2d) {
    struct Case {
        std::string prefix, args, view, line;
    };
    for (const Case& c :
         {Case{"env SDL_VIDEODRIVER=offscreen", "", "3d", ""}, Case{"xvfb-run -a env", "--free-ride 0", "3d", ""},
          Case{"env SDL_VIDEODRIVER=offscreen", "--view 2d", "2d", ""},
          Case{"env SDL_VIDEODRIVER=offscreen MESA_GL_VERSION_OVERRIDE=3.0", "", "2d",
               "play: the 3D view needs OpenGL 3.3 ("}}) {
        SCOPED_TRACE(c.prefix + " " + c.args);
        TempDir data;
        auto shot = data / "S.png";
        auto summary = data / "s.json";
        GameRun run = RunShell(c.prefix + " SDL_AUDIODRIVER=dummy " + GameBinary().string() +
                               " play --quiet --age-answer yes --data-dir " + data.path().string() + " " + c.args +
                               " --screenshot " + shot.string() + " --after 2 --summary " + summary.string() + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(std::filesystem::exists(shot));
        auto render = nlohmann::json::parse(ReadFile(summary))["render"];
        EXPECT_EQ(render["view"], c.view) << render.dump();
        EXPECT_GT(render["drawCalls"].get<int>(), 0);
        EXPECT_GT(render["triangles"].get<int>(), 0);
        EXPECT_GT(render["frames"].get<int>(), 0);
        EXPECT_EQ(render["quality"], "High");
        if (c.view == "3d") {
            EXPECT_EQ(render["api"], "OpenGL");
            EXPECT_NE(render["renderer"].get<std::string>().find("llvmpipe"), std::string::npos);
        }
        if (!c.line.empty()) {
            EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
            EXPECT_EQ(render["api"], "SDL_Renderer");
        } else {
            EXPECT_EQ(run.output.find("needs OpenGL"), std::string::npos) << run.output;
        }
    }
}

}  // namespace
}  // namespace cd::test
