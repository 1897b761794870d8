/*
 * Derives the timer's state from the stored start and a fresh clock reading at every query, so
 * nothing ticks between calls. Without a start the queries give an empty value, false or 0. Sums
 * and differences go through Saturate, because a start set from outside may lie anywhere in the
 * clock's range.
 */
#include "utils/timer.h"

#include <algorithm>
#include <limits>

#include "platform/core/wall_clock.h"

namespace Utils {
namespace {

using Rep = Timer::TimeSpan::rep;

Rep Saturate(Rep a, Rep b, bool subtract) {
    Rep out;
    bool overflow = subtract ? __builtin_sub_overflow(a, b, &out) : __builtin_add_overflow(a, b, &out);
    if (!overflow) return out;
    // Only possible when the operands pull the same way, so the sign of b tells the direction.
    bool up = subtract ? b < 0 : b > 0;
    // For a start near the maximum, adding six hours gives the maximum, not a wrapped end in the
    // far past.
    return up ? std::numeric_limits<Rep>::max() : std::numeric_limits<Rep>::min();
}

Timer::TimeSpan Difference(Timer::TimePoint a, Timer::TimePoint b) {
    return Timer::TimeSpan(Saturate(a.time_since_epoch().count(), b.time_since_epoch().count(), true));
}

}  // namespace

void Timer::Start() { startTime.SetValue(cd::WallClock::Now()); }

std::optional<Timer::TimeSpan> Timer::Elapsed() const {
    auto start = StartTime();
    if (!start) return std::nullopt;
    return Difference(cd::WallClock::Now(), *start);
}

std::optional<Timer::TimePoint> Timer::EndTime() const {
    auto start = StartTime();
    if (!start) return std::nullopt;
    Rep end = Saturate(start->time_since_epoch().count(), TimeSpan(kDuration).count(), false);
    return TimePoint(TimeSpan(end));
}

bool Timer::IsActive() const {
    auto end = EndTime();
    // The end is exclusive: exactly six hours after the start, Remaining is zero and this is
    // false.
    return end && cd::WallClock::Now() < *end;
}

std::optional<Timer::TimeSpan> Timer::Remaining() const {
    auto end = EndTime();
    if (!end) return std::nullopt;
    return Difference(*end, cd::WallClock::Now());
}

double Timer::Progress() const {
    auto elapsed = Elapsed();
    if (!elapsed) return 0.0;
    using Ms = std::chrono::duration<double, std::milli>;
    // Three hours in gives 10,800,000 / 21,600,000 = 0.5.
    return std::min(1.0, Ms(*elapsed).count() / Ms(kDuration).count());
}

}  // namespace Utils
