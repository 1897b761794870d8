#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace cd {

// The stored text form of date-times and the countdown text of time spans. One fixed pattern,
// independent of the culture, so a text written under one locale still reads under another.
class DateTimeText {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // "MM/dd/yyyy HH:mm:ss" in UTC, to the whole second (earlier fractions are dropped).
    static std::string Format(TimePoint t);
    // Accepts exactly what Format writes; empty for "", malformed texts, times the clock cannot hold,
    // out-of-range fields (month 13, Feb 30, 24:00:00) and trailing characters.
    static std::optional<TimePoint> Parse(std::string_view text);

    // "hh:mm:ss" with the total hours (at least two digits, so 30 hours reads 30:00:00 rather than
    // dropping the day), fractions of a second cut off; negative spans read 00:00:00.
    static std::string FormatSpan(std::chrono::system_clock::duration span);
};

}  // namespace cd
