/*
 * Checks how the blur settings listed for the current scene reach a Bloom effect. A BlurTest case
 * writes the settings asset, creates a camera carrying a Bloom and a BlurSettingsLoader, and runs
 * two frames so that the asynchronous load can finish and its values be copied. The asset has to
 * be written before the camera is made, and the results read after the frames. The final test
 * writes nothing and loads the asset through a default engine instead.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "platform/render/quality_settings.h"
#include "support/test_support.h"
#include "visuals/blur_settings_loader.h"

namespace cd::test {
namespace {

// A camera with a bloom effect (its own threshold 0.9) in a scene "Street", and a "Blur Settings"
// asset of the test's own.
class BlurTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        engine.emplace(EngineOptions{.resources = dir.path()});
        SceneManager::RegisterScene("Street", [](Scene&) {});
        SceneManager::LoadScene("Street");
        engine->Step();
    }
    // Console output is a global switch, so it must go back on for later tests. Destroying the
    // engine first keeps its shutdown messages off the console.
    void TearDown() override {
        engine.reset();
        Log::SetConsoleEnabled(true);
    }
    void WriteAsset(const std::string& text) { WriteFile(dir / "Blur Settings.json", text); }
    // Activates the object last, so the bloom already holds its 0.9 when the loader becomes
    // active.
    Bloom* Camera() {
        GameObject* go = GameObject::Create("Camera");
        go->SetActive(false);
        auto* bloom = go->AddComponent<Bloom>();
        bloom->SetThreshold(0.9f);
        go->AddComponent<BlurSettingsLoader>();
        go->SetActive(true);
        return bloom;
    }

    // Declared before the engine and so destroyed after it, which keeps the root folder in place
    // for the engine's whole life.
    TempDir dir;
    // Optional, so that SetUp can silence the log before the engine is constructed.
    std::optional<Engine> engine;
};

TEST_F(BlurTest, TheFirstEntryOfTheSceneArrivesWithTheAsynchronousLoad) {
    // The three thresholds differ to show which entry was used: 0.1 would mean the scene name was
    // ignored, 0.3 that the last match won.
    WriteAsset(R"({"kind": "BlurSettings", "SceneSettings": [
        {"Scene": "Elsewhere", "threshold": 0.1},
        {"Scene": "Street", "threshold": 1.2, "intensity": 3, "blurSize": 4.5, "blurIterations": 4},
        {"Scene": "Street", "threshold": 0.3}]})");
    Bloom* bloom = Camera();
    EXPECT_FLOAT_EQ(bloom->threshold(), 0.9f) << "not yet: the asset loads asynchronously";
    engine->RunFrames(2);
    EXPECT_FLOAT_EQ(bloom->threshold(), 1.2f);
    EXPECT_FLOAT_EQ(bloom->intensity(), 3.0f);
    EXPECT_FLOAT_EQ(bloom->blurSize(), 4.5f);
    EXPECT_EQ(bloom->blurIterations(), 4);
    EXPECT_TRUE(bloom->enabled());
}

TEST_F(BlurTest, TheLowestQualityDisablesTheEffectButStillCopiesItsParameters) {
    WriteAsset(R"({"kind": "BlurSettings", "SceneSettings": [{"Scene": "Street", "threshold": 0.5}]})");
    // Set before the camera exists, so the level is already the lowest when the settings are
    // applied.
    QualitySettings::SetQualityLevel(0);
    Bloom* bloom = Camera();
    engine->RunFrames(2);
    EXPECT_FALSE(bloom->enabled());
    EXPECT_FLOAT_EQ(bloom->threshold(), 0.5f);
    EXPECT_FLOAT_EQ(bloom->intensity(), 1.0f) << "an entry's field left out takes the entry's default";
}

TEST_F(BlurTest, ASceneWithoutAnEntryOrAMissingOrBrokenAssetKeepsTheEffectsOwnValues) {
    WriteAsset(R"({"kind": "BlurSettings", "SceneSettings": [{"Scene": "street", "threshold": 0.5}]})");
    Bloom* unlisted = Camera();
    engine->RunFrames(2);
    EXPECT_FLOAT_EQ(unlisted->threshold(), 0.9f) << "names are compared exactly";

    std::filesystem::remove(dir / "Blur Settings.json");
    Resources::SetRoot(dir.path());  // forget the loaded asset
    Bloom* missing = Camera();
    EXPECT_NO_THROW(engine->RunFrames(2));
    EXPECT_FLOAT_EQ(missing->threshold(), 0.9f);

    // The scene name matches this time, so the unreadable blurIterations is what keeps the entry
    // from being applied.
    WriteAsset(R"({"kind": "BlurSettings", "SceneSettings": [{"Scene": "Street", "blurIterations": "many"}]})");
    Resources::SetRoot(dir.path());
    Bloom* broken = Camera();
    engine->RunFrames(2);
    EXPECT_FLOAT_EQ(broken->threshold(), 0.9f);
}

// A scene left out of the asset raises no error in play; its cameras just keep the effect's own
// values, as the test above shows.
TEST(ShippedBlurSettings, EveryGameSceneHasAnEntry) {
    Engine engine;
    auto asset = Resources::Load<BlurSettings>(BlurSettings::AssetName);
    ASSERT_TRUE(asset);
    // The names are listed by hand, so a new scene is covered only once it is added here.
    for (const char* scene : {"0_Startup", "1_Menu", "Garage", "City_0", "City_1", "City_Online"})
        EXPECT_TRUE(asset->GetSettings(scene)) << scene;
}

}  // namespace
}  // namespace cd::test
