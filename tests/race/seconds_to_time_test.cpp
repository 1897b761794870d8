#include <gtest/gtest.h>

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
         }) {
        SCOPED_TRACE(c.seconds);
        Culture::SetCurrent(Culture::EnglishUnitedStates());
        EXPECT_EQ(UI::TrackUI::SecondsToTime(c.seconds), c.english);
        Culture::SetCurrent(Culture::Russian());
        EXPECT_EQ(UI::TrackUI::SecondsToTime(c.seconds), c.russian);
    }
}

}  // namespace
}  // namespace cd::test
