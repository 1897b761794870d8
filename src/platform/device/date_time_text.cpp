/*
 * Converts between clock time points and a fixed 19-character UTC text, and writes durations as
 * hours, minutes and seconds. Formatting splits a time into calendar date and time of day; parsing
 * checks the layout, digits, field ranges and calendar before joining them again. The text holds
 * whole seconds, so a round trip loses any fraction.
 */
#include "platform/device/date_time_text.h"

#include <fmt/format.h>

namespace cd {
namespace {

using namespace std::chrono;

// Reads exactly `count` digits at text[pos].
bool Digits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::string DateTimeText::Format(TimePoint t) {
    // Floor rather than a cast, so times before 1970 also go to the earlier second: half a second
    // before the epoch reads 23:59:59.
    auto secondsSinceEpoch = floor<seconds>(t);
    auto day = floor<days>(secondsSinceEpoch);
    year_month_day date{day};
    hh_mm_ss time{secondsSinceEpoch - day};
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()), static_cast<int>(date.year()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

std::optional<DateTimeText::TimePoint> DateTimeText::Parse(std::string_view text) {
    // MM/dd/yyyy HH:mm:ss
    if (text.size() != 19) return std::nullopt;
    if (text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    int mo, d, y, h, mi, s;
    if (!Digits(text, 0, 2, mo) || !Digits(text, 3, 2, d) || !Digits(text, 6, 4, y) || !Digits(text, 11, 2, h) ||
        !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s))
        return std::nullopt;
    if (y < 1 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Has to precede sys_days, which would carry Feb 30 over into March.
    if (!date.ok()) return std::nullopt;
    sys_seconds value = sys_days{date} + hours{h} + minutes{mi} + seconds{s};
    // The clock's nanosecond ticks span only about 1677 to 2262; beyond that is out of range.
    if (value < floor<seconds>(TimePoint::min()) || value > floor<seconds>(TimePoint::max())) return std::nullopt;
    // Format writes the earliest time point as the second before it; read that back as the earliest.
    if (value < ceil<seconds>(TimePoint::min())) return TimePoint::min();
    // Cannot overflow, because the range was compared in whole seconds first.
    return time_point_cast<TimePoint::duration>(value);
}

std::string DateTimeText::FormatSpan(system_clock::duration span) {
    if (span < system_clock::duration::zero()) span = system_clock::duration::zero();
    auto total = duration_cast<seconds>(span).count();
    // Hours are not wrapped at 24: 108305 seconds gives 30:05:05.
    return fmt::format("{:02}:{:02}:{:02}", total / 3600, (total / 60) % 60, total % 60);
}

}  // namespace cd
