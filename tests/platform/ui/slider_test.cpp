/*
 * Checks how a slider holds its value and when it reports a change. One table of cases sets a
 * range, a rounding mode and then a value, and compares what was kept; a separate test records the
 * notifications from a chain of calls, where each call starts from the value the one before it
 * left. Both construct an Engine before creating the slider's object.
 */
#include "platform/ui/slider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;

struct ClampCase {
    float min, max;
    bool wholeNumbers;
    float set;
    float expected;
};

class SliderClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(SliderClamp, HoldsTheValueInsideItsRange) {
    Engine engine;
    auto* s = GameObject::Create("Slider")->AddComponent<Slider>();
    const ClampCase& c = GetParam();
    s->SetRange(c.min, c.max);
    // The range and the rounding mode are in place before the value is set, so the result shows
    // how SetValue itself treats its argument: in 1 to 5 with whole numbers, 2.6 becomes 3. NaN
    // has no nearest bound and is expected to become the minimum.
    s->SetWholeNumbers(c.wholeNumbers);
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderClamp,
                         ::testing::Values(ClampCase{0, 1, false, 0.4f, 0.4f}, ClampCase{0, 1, false, 1.5f, 1.0f},
                                           ClampCase{0, 1, false, -0.2f, 0.0f},
                                           ClampCase{0, 1, false, std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           ClampCase{1, 5, true, 2.6f, 3.0f}, ClampCase{1, 5, true, 5.4f, 5.0f},
                                           // Rounding to 3 would leave the range; clamping comes last.
                                           ClampCase{0.5f, 2.5f, true, 2.6f, 2.5f}));

TEST(SliderTest, RaisesValueChangedWithTheClampedValueOnlyWhenItChanges) {
    Engine engine;
    auto* s = GameObject::Create("Slider")->AddComponent<Slider>();
    std::vector<float> seen;
    s->onValueChanged.SubscribeUnowned([&](float v) { seen.push_back(v); });
    s->SetValue(0.25f);
    s->SetValue(3.0f);
    s->SetValue(2.0f);  // still 1 once clamped: no change
    // The value moves to 0.5 silently, so 0.5 is absent from the expected list, and the 0.75 that
    // follows counts as a change from 0.5.
    s->SetValueWithoutNotify(0.5f);
    s->SetNormalizedValue(0.75f);
    s->SetRange(2.0f, 4.0f);  // 0.75 is now out of range and moves to 2
    EXPECT_THAT(seen, ElementsAre(0.25f, 1.0f, 0.75f, 2.0f));
    // The value 2 is the bottom of the range 2 to 4, so (2 - 2) / (4 - 2) gives 0.
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.0f);
    EXPECT_THROW(s->SetRange(3.0f, 1.0f), std::invalid_argument);
    // A refused range must leave the value as it was.
    EXPECT_FLOAT_EQ(s->value(), 2.0f);
}

}  // namespace
}  // namespace cd::test
