#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/play_script.h"
#include "app/screen_record.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/vehicle_input.h"

namespace cd::app {

// `citydrive run --play FILE`: plays a script of steps as a person would act on the screen, one
// step at a time between frames, and records the screen after every step. Taps, slides, drags and
// the holds of the on-screen pedals and steering go through the interface's event path
// (EventSystem), the one a mouse or a finger takes.
class ScriptedPlayer {
public:
    // Null (and the reason on `error`) when the file cannot be read or a line is not a step.
    static std::unique_ptr<ScriptedPlayer> Create(const std::string& file, std::ostream& error);
    explicit ScriptedPlayer(std::vector<PlayStep> steps) : steps_(std::move(steps)) {}

    // Call before every frame: plays on and says whether to run another frame. False once every
    // step is done or one has failed.
    bool BeforeFrame();
    bool failed() const { return failed_; }

    // "steps": one entry per step played, with its result and the screen after it.
    void Report(nlohmann::json& summary, std::ostream& out) const;
    const nlohmann::json& steps() const { return record_; }

private:
    enum class Status { Running, Done, Failed };

    Status Play(const PlayStep& step, double elapsed);
    Status Tap(const PlayStep& step, double elapsed);
    Status WithObject(const PlayStep& step, double elapsed, GameObject*& go);
    Status ExpectColour(const PlayStep& step);
    bool Holds(const PlayStep& step) const;
    // A hold's full presses go to the on-screen controls, as fingers; what is left to the car.
    void PressControls(const PlayStep& step);
    void ReleaseControls();
    void Finish(bool ok);
    Status Fail(std::string why);

    std::vector<PlayStep> steps_;
    size_t index_ = 0;
    double started_ = -1.0;
    bool settling_ = false;
    bool failed_ = false;
    std::string error_;
    std::string tapped_;  // what the step's tap landed on
    bool tappedSomething_ = false;
    std::optional<Autopilot> autopilot_;
    struct Press {
        EventSystem::PointerId pointer;
        glm::vec2 at;
    };
    std::vector<Press> presses_;
    nlohmann::json held_;  // what the presses hold: the buttons' paths, null where they held none
    VehicleInput rest_;    // the part of a hold no control on the screen gives
    nlohmann::json record_ = nlohmann::json::array();
};

}  // namespace cd::app
