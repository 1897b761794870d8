/*
 * Covers two parts of asset loading: a loader that passes a link's template to a callback before
 * it returns, and an indicator that shows download progress. The indicator tests put hand-made
 * operations straight into the bundle loader's shared table, so no server takes part, then step a
 * frame and read the widgets.
 */
#include <gtest/gtest.h>

#include "asset_bundles/asset_bundle_loader.h"
#include "assets/download_indicator.h"
#include "assets/loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/culture.h"

namespace {

TEST(Loader, HandsOverTheLinkedTemplateAtOnceAndNoneOtherwise) {
    Assets::Link link;
    int calls = 0;
    // Starts as a non-null dummy, never dereferenced, so the null seen later must have been
    // written by the callback.
    const cd::TemplateRef* got = reinterpret_cast<const cd::TemplateRef*>(1);
    Assets::Loader::Load<cd::TemplateRef>(link, [&](const cd::TemplateRef* t) {
        ++calls;
        got = t;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr) << "an empty link gives none";
    link.asset.name = "car_0_game";
    Assets::Loader::Load<cd::TemplateRef>(link, [&](const cd::TemplateRef* t) { got = t; });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->name, "car_0_game");
    bool otherKindGaveNone = false;
    // Asking for a type the link does not hold gives null, not a pointer of the wrong type.
    Assets::Loader::Load<std::string>(link, [&](const std::string* s) { otherKindGaveNone = s == nullptr; });
    EXPECT_TRUE(otherKindGaveNone);
}

class DownloadIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        cd::Log::SetConsoleEnabled(false);
        engine = std::make_unique<cd::Engine>();
        // The label follows the current culture, so it is pinned before any text is compared.
        cd::Culture::SetCurrent(cd::Culture::EnglishUnitedStates());
        auto* root = cd::GameObject::Create("Indicator");
        indicator = root->AddComponent<DownloadIndicator>();
        // The part that gets hidden is a child, so the object carrying the indicator stays active
        // and can show it again.
        auto* visible = cd::GameObject::Create("Loader", root);
        indicator->loaderObject = visible;
        indicator->slider = cd::GameObject::Create("Bar", visible)->AddComponent<cd::Slider>();
        indicator->label = cd::GameObject::Create("Percent", visible)->AddComponent<cd::Text>();
    }
    void TearDown() override {
        engine.reset();
        cd::Log::SetConsoleEnabled(true);
    }
    std::shared_ptr<cd::AsyncOperation> Download(const std::string& name, float progress) {
        auto op = std::make_shared<cd::AsyncOperation>();
        op->SetProgress(progress);
        AssetBundleLoading::AssetBundleLoader::cache().operations.Set(name, op);
        return op;
    }

    std::unique_ptr<cd::Engine> engine;
    DownloadIndicator* indicator;
};

TEST_F(DownloadIndicatorTest, ShowsOnlyWhileADownloadIsUnderWay) {
    engine->Step();
    EXPECT_FALSE(indicator->loaderObject->activeSelf()) << "no download";
    auto op = Download("city_extras", 0.0f);
    engine->Step();
    EXPECT_FALSE(indicator->loaderObject->activeSelf()) << "not receiving yet";
    // 45.67 percent is rounded to one decimal, 45.7, while the slider keeps the unrounded value.
    op->SetProgress(0.4567f);
    engine->Step();
    EXPECT_TRUE(indicator->loaderObject->activeSelf());
    EXPECT_EQ(indicator->label->text(), "45.7%");
    EXPECT_FLOAT_EQ(indicator->slider->value(), 0.4567f);
    cd::Culture::SetCurrent(cd::Culture::Russian());
    engine->Step();
    // Russian uses a decimal comma, and the two escaped bytes are a UTF-8 no-break space.
    EXPECT_EQ(indicator->label->text(), "45,7\xC2\xA0%");
    // The operation was not taken out of the table by the test; progress of 1 is enough to hide
    // the indicator.
    op->SetProgress(1.0f);
    engine->Step();
    EXPECT_FALSE(indicator->loaderObject->activeSelf()) << "complete";
}

TEST_F(DownloadIndicatorTest, TwoDownloadsShowTheLeastAdvanced) {
    Download("a", 0.9f);
    // Added second but further behind, so neither insertion order nor the highest value can
    // explain the result.
    Download("b", 0.2f);
    engine->Step();
    EXPECT_FLOAT_EQ(indicator->slider->value(), 0.2f);
    EXPECT_EQ(indicator->label->text(), "20.0%");
}

}  // namespace
