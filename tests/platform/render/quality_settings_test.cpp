/*
 * Treats the quality level as state of one engine run: it starts at the highest of three levels,
 * is clamped when set, and is announced through levelChanged only when it really changes. Each
 * test builds its own Engine, because the level and its subscribers start afresh with a new one.
 */
#include "platform/render/quality_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/core/engine.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

TEST(QualitySettingsTest, LevelsRunLowToHighAndARunStartsAtTheHighest) {
    Engine engine;
    EXPECT_THAT(QualitySettings::names(), ElementsAre("Low", "Medium", "High"));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
}

TEST(QualitySettingsTest, SettingALevelAnnouncesRealChangesAndClampsToTheList) {
    Engine engine;
    std::vector<std::pair<int, bool>> seen;
    QualitySettings::levelChanged.SubscribeUnowned(
        [&](int level, bool expensive) { seen.emplace_back(level, expensive); });
    QualitySettings::SetQualityLevel(0);
    QualitySettings::SetQualityLevel(0);  // no change, no event
    QualitySettings::SetQualityLevel(1, false);
    // 7 is clamped to 2 and -3 to 0, and the event carries the clamped level; its flag is true
    // when the second argument is left out.
    QualitySettings::SetQualityLevel(7);
    QualitySettings::SetQualityLevel(-3);
    EXPECT_THAT(seen, ElementsAre(Pair(0, true), Pair(1, false), Pair(2, true), Pair(0, true)));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
}

TEST(QualitySettingsTest, TheLevelAndItsListenersBelongToOneRun) {
    int calls = 0;
    {
        Engine first;
        QualitySettings::levelChanged.SubscribeUnowned([&](int, bool) { ++calls; });
        QualitySettings::SetQualityLevel(0);
    }
    Engine second;
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    // Level 1 differs from the starting 2, so this is a real change; calls staying at 1 shows that
    // the first run's listener is gone.
    QualitySettings::SetQualityLevel(1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace cd::test
