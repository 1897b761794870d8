/*
 * Checks the text form of UTC time points, written as month/day/year and a 24-hour time, and the
 * separate form for spans. Format drops the fraction of a second and Parse accepts that one
 * layout, so a round trip gives back the same text but may lose up to a second. Parse answers
 * unusable text with an empty optional, not an exception.
 */
#include "platform/device/date_time_text.h"

#include <gtest/gtest.h>

#include "platform/core/app_static.h"
#include "platform/device/culture.h"

namespace cd {
namespace {

using namespace std::chrono;
using TimePoint = DateTimeText::TimePoint;

// Gives midnight UTC of the date plus the time of day. No time zone enters, so expected values are
// the same on every machine.
TimePoint At(year_month_day date, seconds timeOfDay = seconds{0}) { return sys_days{date} + timeOfDay; }

TEST(DateTimeText, WritesMonthDayYearAndTwentyFourHourTimeInUtc) {
    AppStatics::ResetAll();
    TimePoint t = At(2024y / February / 29, 13h + 5min + 9s) + 999ms;
    EXPECT_EQ(DateTimeText::Format(t), "02/29/2024 13:05:09");  // fraction dropped, not rounded
    Culture::SetCurrent(Culture::Russian());
    EXPECT_EQ(DateTimeText::Format(t), "02/29/2024 13:05:09");  // the same under every culture
    // One second before the epoch the count is negative: -1 s has to split into the day before and
    // 23:59:59, not into a negative time of day.
    EXPECT_EQ(DateTimeText::Format(At(1969y / December / 31, 23h + 59min + 59s)), "12/31/1969 23:59:59");
}

TEST(DateTimeText, ReadsBackEveryTextItWrites) {
    const TimePoint points[] = {
        TimePoint{},
        At(2024y / February / 29, 13h + 5min + 9s),
        At(2023y / December / 31, 23h + 59min + 59s),
        At(1900y / March / 1),
        At(1969y / December / 31, 23h + 59min + 59s) + 500ms,  // before the epoch, with a fraction
        floor<seconds>(system_clock::now()) + 6h,
        TimePoint::min(),  // the clock's own limits
        TimePoint::max(),
    };
    for (TimePoint t : points) {
        std::string text = DateTimeText::Format(t);
        auto back = DateTimeText::Parse(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(DateTimeText::Format(*back), text);
        // The lost fraction must always lead to an earlier time. 23:59:59.5 on the last day of
        // 1969 is -0.5 s and reads back as -1 s; cutting toward zero would give 0 s, later than t.
        // For TimePoint::min() no earlier value exists, so Parse may return only min itself.
        EXPECT_LE(*back, t);
        EXPECT_LT(t - *back, 1s) << text;
    }
    EXPECT_EQ(DateTimeText::Parse("02/29/2024 13:05:09"), At(2024y / February / 29, 13h + 5min + 9s));
}

TEST(DateTimeText, RejectsEmptyMalformedAndOutOfRangeTexts) {
    // Widths and separators are fixed, so "1/1/2024" fails although its meaning is clear.
    for (const char* text : {
             "",
             "13/01/2024 00:00:00",  // month 13
             "00/10/2024 00:00:00",
             "01/00/2024 00:00:00",
             "02/30/2024 00:00:00",  // Feb 30
             "02/29/2023 00:00:00",  // not a leap year
             "04/31/2024 00:00:00",
             "01/01/2024 24:00:00",
             "01/01/2024 00:60:00",
             "01/01/2024 00:00:60",
             "01/01/2024 00:00:00x",  // trailing junk
             "01/01/2024 00:00:00 ",
             " 01/01/2024 00:00:00",
             "1/1/2024 00:00:00",
             "01-01-2024 00:00:00",
             "01/01/2024T00:00:00",
             "+1/01/2024 00:00:00",
             "01/01/20a4 00:00:00",
             "01/01/0000 00:00:00",
             "01/01/9999 00:00:00",  // beyond what the clock holds
             "01/01/1600 00:00:00",
             "2024-01-01 00:00:00",
         }) {
        EXPECT_FALSE(DateTimeText::Parse(text).has_value()) << '"' << text << '"';
    }
}

TEST(DateTimeText, SpansAsHoursMinutesSeconds) {
    const std::pair<system_clock::duration, const char*> cases[] = {
        {0s, "00:00:00"},
        {6h, "06:00:00"},
        {5h + 59min + 59s + 900ms, "05:59:59"},  // fractions cut off, as a countdown shows them
        {59s + 999ms, "00:00:59"},
        {30h + 1min, "30:01:00"},  // past a day the hours keep counting
        {100h + 1s, "100:00:01"},
        {-5s, "00:00:00"},
    };
    for (auto& [span, text] : cases) EXPECT_EQ(DateTimeText::FormatSpan(span), text);
}

}  // namespace
}  // namespace cd
