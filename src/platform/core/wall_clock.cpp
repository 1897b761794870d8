/*
 * Keeps an optional fake time: while it is set, reads return that value unmoving, and while it is
 * empty they go to the system clock.
 */
#include "platform/core/wall_clock.h"

#include <optional>

#include "platform/core/app_static.h"

namespace cd {
namespace {
AppStatic<std::optional<WallClock::TimePoint>> fake{std::nullopt};
}  // namespace

WallClock::TimePoint WallClock::Now() { return fake->has_value() ? **fake : std::chrono::system_clock::now(); }

void WallClock::SetFake(TimePoint t) { fake = t; }

void WallClock::Advance(Duration d) { fake = Now() + d; }

void WallClock::UseReal() { fake = std::nullopt; }

bool WallClock::IsFake() { return fake->has_value(); }

}  // namespace cd
