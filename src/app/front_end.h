#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace cd::app {

// What shows a run to a person and takes their input: the desktop window of `citydrive play`.
// A headless run has none. It draws the engine's state and feeds input; it never changes a rule.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Before each frame: the player's input. False once the player has closed the window.
    virtual bool BeforeFrame() = 0;
    // After each frame: draws it and keeps time. False once the front-end is done with the run
    // (its screenshot is taken).
    virtual bool AfterFrame() = 0;
    // What it showed, into the run's JSON summary (the window's "render").
    virtual void Report(nlohmann::json& /*summary*/) const {}
};

// Made once the engine runs; null (with the reason printed) when it cannot be made.
using FrontEndFactory = std::function<std::unique_ptr<FrontEnd>()>;

}  // namespace cd::app
