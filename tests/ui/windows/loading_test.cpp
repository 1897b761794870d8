/*
 * Builds a bare loading window by hand, a canvas with a slider and two texts wired into the fields
 * of Loading, and checks what it writes into them. Each test shows the window and steps the engine
 * before reading the widgets, since they are filled as frames run. The dots follow a count kept in
 * the window itself, while the slider and the name follow the operations in the asset bundle
 * loader's cache.
 */
#include <gtest/gtest.h>

#include "asset_bundles/asset_bundle_loader.h"
#include "localization/localizator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "ui/windows/loading.h"

namespace UI::Windows {
namespace {

class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        cd::Log::SetConsoleEnabled(false);
        engine = std::make_unique<cd::Engine>();
        Localization::Localizator::SetLanguage(cd::SystemLanguage::English);
        auto* root = cd::GameObject::Create("Window");
        canvas = root->AddComponent<cd::Canvas>();
        slider = cd::GameObject::Create("Slider", root)->AddComponent<cd::Slider>();
        loadingText = cd::GameObject::Create("Text", root)->AddComponent<cd::Text>();
        nameText = cd::GameObject::Create("Name", root)->AddComponent<cd::Text>();
        loading = root->AddComponent<Loading>();
        loading->_canvas = canvas;
        loading->slider = slider;
        loading->loadingText = loadingText;
        loading->nameText = nameText;
        // One frame runs hidden, so a test's own Show() is a real change of state and its next
        // step is the first shown frame.
        loading->Hide();
        engine->Step();
    }
    void TearDown() override {
        // The engine goes before logging comes back, so whatever it logs while shutting down stays
        // off the console.
        engine.reset();
        cd::Log::SetConsoleEnabled(true);
    }

    std::unique_ptr<cd::Engine> engine;
    cd::Canvas* canvas;
    cd::Slider* slider;
    cd::Text* loadingText;
    cd::Text* nameText;
    Loading* loading;
};

TEST_F(LoadingTest, FirstShownFrameHasNoDotsAndStepsTheCount) {
    loading->Show();
    engine->Step();
    EXPECT_EQ(loadingText->text(), "Loading");
    // The text is written from the count as it was before the step: no dots on the frame that
    // moves it to 1.
    EXPECT_EQ(loading->dotsCount, 1);
    EXPECT_EQ(slider->value(), 0.0f) << "no download runs";
    EXPECT_EQ(nameText->text(), "");
}

TEST_F(LoadingTest, DotsCycleAboutEveryThirteenthFrameAlsoWhilePaused) {
    loading->Show();
    cd::Time::SetTimeScale(0);
    std::vector<int64_t> changes;
    int last = -1;
    for (int i = 0; i < 80; ++i) {
        engine->Step();
        if (loading->dotsCount != last) changes.push_back(cd::Time::frameCount());
        last = loading->dotsCount;
    }
    ASSERT_GE(changes.size(), 5u);
    // The first entry is just the first frame, recorded because last starts at -1, so the gap
    // after it is left out.
    for (size_t i = 2; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 13);
    EXPECT_LE(loading->dotsCount, 3);
}

TEST_F(LoadingTest, WhileHiddenEverythingKeepsItsLastValues) {
    loading->Show();
    engine->RunFrames(30);
    int count = loading->dotsCount;
    std::string text = loadingText->text();
    loading->Hide();
    engine->RunFrames(60);
    EXPECT_EQ(loading->dotsCount, count);
    EXPECT_EQ(loadingText->text(), text);
    loading->Show();
    engine->Step();
    EXPECT_EQ(loadingText->text(), "Loading" + std::string(count, '.')) << "showing again goes on from there";
}

TEST_F(LoadingTest, SliderAndNameFollowTheLeastAdvancedDownload) {
    auto slow = std::make_shared<cd::AsyncOperation>();
    auto fast = std::make_shared<cd::AsyncOperation>();
    slow->SetProgress(0.3f);
    fast->SetProgress(0.7f);
    auto& ops = AssetBundleLoading::AssetBundleLoader::cache().operations;
    // The faster one comes first both by insertion and by name, so simply taking the first entry
    // would show 0.7.
    ops.Set("fast_one", fast);
    ops.Set("slow_one", slow);
    loading->Show();
    engine->Step();
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(nameText->text(), "slow_one");
}

}  // namespace
}  // namespace UI::Windows
