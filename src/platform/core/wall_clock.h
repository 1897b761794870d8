#pragma once

#include <chrono>

namespace cd {

// The UTC wall clock that cooldowns and timestamps read. Real by default; tests freeze it at a
// chosen moment and move it by hours without sleeping. Each run starts on the real clock.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Duration = std::chrono::system_clock::duration;

    static TimePoint Now();

    // Freezes the clock at t; it moves only by Advance until UseReal.
    static void SetFake(TimePoint t);
    // Moves a fake clock by d (negative goes back). On the real clock it freezes at now + d.
    static void Advance(Duration d);
    static void UseReal();
    static bool IsFake();
};

}  // namespace cd
