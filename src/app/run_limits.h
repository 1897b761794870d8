#pragma once

namespace cd::app {

// A year of game time is the longest anything runs or waits (a run, a step of a play script):
// more is a typing error, not a plan.
constexpr double kMaxRunSeconds = 365.0 * 24 * 60 * 60;

}  // namespace cd::app
