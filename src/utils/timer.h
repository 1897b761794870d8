#pragma once

#include <chrono>
#include <optional>

#include "utils/serializable_date_time.h"

namespace Utils {

// A six-hour cooldown on the UTC wall clock (cd::WallClock), stored as its start time. Never
// started, running (IsActive) or run out; nothing happens when it runs out, owners poll it.
// Differences of far-apart times stop at the clock's range instead of overflowing.
class Timer {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using TimeSpan = std::chrono::system_clock::duration;

    static constexpr std::chrono::hours kDuration{6};
    TimeSpan Duration() const { return kDuration; }

    // Starts from now, whatever the state.
    void Start();
    std::optional<TimePoint> StartTime() const { return startTime.Value(); }
    // An empty value makes the timer never started again.
    void SetStartTime(std::optional<TimePoint> value) { startTime.SetValue(value); }

    // Now minus the start; negative when the start lies in the future (the clock was set back).
    std::optional<TimeSpan> Elapsed() const;
    std::optional<TimePoint> EndTime() const;
    bool IsActive() const;
    // End minus now; zero or negative once run out.
    std::optional<TimeSpan> Remaining() const;
    // Elapsed over the duration, at most 1 and not floored at 0; 0 when never started.
    double Progress() const;

    template <class V>
    void Reflect(V& v) {
        v("startTime", startTime);
    }

private:
    SerializableDateTime startTime;
};

}  // namespace Utils
