#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/device/culture.h"
#include "race/track_ui.h"

namespace cd::test {
namespace {

TEST(SecondsToTime, MinutesAndSecondsWithTwoDecimalsInThePlayersCulture) {
    Engine engine;
    struct Case {
        float seconds;
        const char* english;
        const char* russian;
    };
    for (const Case& c : {
             Case{0.0f, "00:00,00", "00:00,00"},  // never run: the same text in every culture
             Case{75.5f, "01:15.50", "01:15,50"},
             Case{9.999f, "00:10.00", "00:10,00"},
             Case{59.999f, "00:60.00", "00:60,00"},  // minutes truncated, seconds rounded
             Case{60.0f, "01:00.00", "01:00,00"},
             Case{3725.0f, "62:05.00", "62:05,00"},
             Case{0.005f, "00:00.00", "00:00,00"},  // the float 0.005 lies just below it
             Case{0.125f, "00:00.13", "00:00,13"},  // exactly half: away from zero
             Case{1e30f, "--:--", "--:--"},
         }) {
        SCOPED_TRACE(c.seconds);
        Culture::SetCurrent(Culture::EnglishUnitedStates());
        EXPECT_EQ(UI::TrackUI::SecondsToTime(c.seconds), c.english);
        Culture::SetCurrent(Culture::Russian());
        EXPECT_EQ(UI::TrackUI::SecondsToTime(c.seconds), c.russian);
    }
}

TEST(SecondsToTime, RoundsTheSecondsAsTheCulturesFormatterDoes) {
    Engine engine;
    for (const Culture* culture : {&Culture::EnglishUnitedStates(), &Culture::Russian()}) {
        Culture::SetCurrent(*culture);
        // Every float step of a frame's length and the floats just beside the halves.
        for (float t = 0.001f; t < 60.0f; t += 1.0f / 60.0f) {
            for (float v : {t, std::nextafter(t, 0.0f), std::nextafter(t, 60.0f)}) {
                std::string text = UI::TrackUI::SecondsToTime(v);
                ASSERT_EQ(text.substr(3), culture->Format(v, "00.00")) << v;
            }
        }
        for (int h = 1; h < 6000; ++h) {
            float half = (static_cast<float>(h) + 0.5f) / 100.0f;
            ASSERT_EQ(UI::TrackUI::SecondsToTime(half).substr(3), culture->Format(half, "00.00")) << half;
        }
    }
}

}  // namespace
}  // namespace cd::test
