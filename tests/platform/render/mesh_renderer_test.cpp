/*
 * Covers how MeshRenderers share a material or take their own, and how scene data becomes cameras,
 * bloom, renderers and animators. Each test runs its own Engine on the fixture options, and named
 * materials last only as long as that run, so recolouring one here cannot disturb another test.
 * Good data goes in through SceneManager, while bad data is handed straight to SceneFileBuilder to
 * look at the error it throws.
 */
#include "platform/render/mesh_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/render/animator.h"
#include "platform/render/bloom.h"
#include "platform/render/camera.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using ::testing::HasSubstr;

TEST(MeshRendererTest, RecolouringTheSharedMaterialShowsOnEveryUserAnInstanceOnlyOnItsOwner) {
    Engine engine(FixtureOptions());
    auto paint = Material::Find("render/red_paint");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->color(), colors::red);
    EXPECT_EQ(Material::Find("render/red_paint"), paint) << "one shared copy per run";
    EXPECT_EQ(Material::Find("render/no_such_paint"), nullptr);

    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(paint);
    b->SetSharedMaterial(paint);
    // Written through one renderer and read through the other: both hold the same material, so
    // paint turns from red to blue for each of them.
    a->sharedMaterial()->SetColor(colors::blue);
    EXPECT_EQ(b->sharedMaterial()->color(), colors::blue);

    // Asking for the instance also puts it in this renderer's shared slot, so from here on A no
    // longer follows paint. Turning it green leaves paint and B blue.
    Material* own = a->material();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(a->material(), own) << "the instance is made once";
    own->SetColor(colors::green);
    EXPECT_EQ(a->sharedMaterial().get(), own);
    EXPECT_EQ(b->sharedMaterial()->color(), colors::blue);
    EXPECT_EQ(paint->color(), colors::blue);
    // A renderer without a material has nothing to make an instance from and gives null.
    EXPECT_EQ(GameObject::Create("C")->AddComponent<MeshRenderer>()->material(), nullptr);
}

TEST(MeshRendererTest, ABuiltInMaterialIsFreshInEveryRun) {
    {
        // The block ends the first engine before the second starts; a material that outlived its
        // run would still be black below.
        Engine first(FixtureOptions());
        Material::Find("render/red_paint")->SetColor(colors::black);
    }
    Engine second(FixtureOptions());
    EXPECT_EQ(Material::Find("render/red_paint")->color(), colors::red);
}

TEST(RenderSceneFileTest, CameraBloomRendererAndAnimatorLoadFromData) {
    Engine engine(FixtureOptions());
    ASSERT_TRUE(SceneManager::LoadScene("render_objects"));
    engine.Step();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject()->name(), "Main Camera");
    EXPECT_EQ(cam->fieldOfView(), 50.0f);
    EXPECT_EQ(cam->nearClipPlane(), 0.5f);
    EXPECT_EQ(cam->farClipPlane(), 500.0f);
    auto* bloom = cam->GetComponent<Bloom>();
    ASSERT_NE(bloom, nullptr);
    // A disabled component is still found by GetComponent, and its values are loaded all the same.
    EXPECT_FALSE(bloom->enabled());
    EXPECT_EQ(bloom->threshold(), 0.4f);
    EXPECT_EQ(bloom->intensity(), 2.0f);
    EXPECT_EQ(bloom->blurSize(), 3.5f);
    EXPECT_EQ(bloom->blurIterations(), 3);
    GameObject* car = SceneManager::GetActiveScene()->Find("Car");
    // Compares pointers, not colours: the loaded renderer must hold the run's shared copy, so that
    // recolouring it reaches this car too.
    EXPECT_EQ(car->GetComponent<MeshRenderer>()->sharedMaterial(), Material::Find("render/red_paint"));
    EXPECT_NE(car->GetComponent<Animator>(), nullptr);
}

// One faulty component as JSON text, with the part of the error message it must produce.
struct BadRenderField {
    const char* name;
    const char* component;
    const char* message;
};

class BadRenderFieldTest : public ::testing::TestWithParam<BadRenderField> {};

TEST_P(BadRenderFieldTest, IsALoadErrorNamingTheFile) {
    Engine engine(FixtureOptions());
    // The component text is dropped into a one-object scene; the closing brackets end the
    // component list, the object, the object list and the document in turn.
    std::string doc = std::string(R"({"objects": [{"name": "Car", "components": [)") + GetParam().component + "]}]}";
    try {
        SceneFileBuilder("scenes/bad_render.json").BuildScene(ParseJson(doc));
        // Reached only when nothing was thrown; without it, a faulty document that loads would
        // pass the test.
        ADD_FAILURE() << "loaded";
    } catch (const JsonError& e) {
        EXPECT_THAT(e.what(), HasSubstr("scenes/bad_render.json"));
        EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
    }
}

// Each case breaks one rule: an unknown name, which Find alone answers with null, is an error in
// scene data; planes 10 and 5 are in the wrong order; 0 degrees lies just under the lower limit of
// 1; and text stands where a number belongs. The case name becomes part of the test's name, so it
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRenderFieldTest,
    ::testing::Values(BadRenderField{"UnknownMaterial", R"({"type": "MeshRenderer", "material": "render/nothing"})",
                                     "MeshRenderer on 'Car': no material 'render/nothing'"},
                      BadRenderField{"ClipPlanesCrossed",
                                     R"({"type": "Camera", "nearClipPlane": 10, "farClipPlane": 5})",
                                     "Camera on 'Car': clip planes need 0 < nearClipPlane < farClipPlane"},
                      BadRenderField{"FieldOfViewOutOfRange", R"({"type": "Camera", "fieldOfView": 0})",
                                     "fieldOfView must be 1 to 179 degrees"},
                      BadRenderField{"BloomIterationsAsText", R"({"type": "Bloom", "blurIterations": "two"})",
                                     "(Bloom).blurIterations"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cd::test
