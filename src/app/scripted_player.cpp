/*
 * Plays a script of player steps against the running game, one step at a time, and records the
 * screen each one leaves. BeforeFrame, called ahead of every engine frame, lets Play try the
 * current step until it is done or has failed. A done step gets one more frame to show its effect
 * before Finish captures the screen and moves on; a failed one is captured at once and ends the
 * play. Taps and presses go through EventSystem at screen points, driving through the player input
 * of VehicleRegistry, and Report sums up the records.
 */
#include "app/scripted_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/command_guard.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/drag_area.h"
#include "platform/ui/event_system.h"
#include "platform/ui/page_scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/vehicle/mobile_controls.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/mission_controller.h"
#include "scene_flow/scene_loader.h"

namespace cd::app {
namespace {

double Now() { return Time::realtimeSinceStartup(); }

// The script's fingers, far from the ids a window gives the mouse and real fingers.
constexpr EventSystem::PointerId kFirstFinger = EventSystem::PointerId{1} << 40;

}  // namespace

std::unique_ptr<ScriptedPlayer> ScriptedPlayer::Create(const std::string& file, std::ostream& error) {
    try {
        return std::make_unique<ScriptedPlayer>(LoadPlayScript(file));
    } catch (const PlayScriptError& e) {
        error << "--play: " << Printable(e.what()) << "\n";
        return nullptr;
    }
}

// True asks for another frame, false says the script is over. A tap made before frame 10 sets
// settling_; before frame 11 Finish records it, and the next step starts in that same call, so no
// frame is lost between steps.
bool ScriptedPlayer::BeforeFrame() {
    while (!failed_ && index_ < steps_.size()) {
        const PlayStep& step = steps_[index_];
        if (settling_) {
            // The frame after the step's action has run: what the player sees now is its result.
            settling_ = false;
            Finish(true);
            continue;
        }
        // A negative started_ marks a step that has not begun, and Finish sets it back for the
        // next one. What belongs to a single step is reset here, once, not on each try.
        if (started_ < 0) {
            started_ = Now();
            tapped_.clear();
            tappedSomething_ = false;
            if (step.kind == PlayStep::Kind::Autopilot) autopilot_.emplace();
            if (step.kind == PlayStep::Kind::Hold) PressControls(step);
        }
        Status s;
        try {
            s = Play(step, Now() - started_);
        } catch (const std::exception& e) {
            // A step the game could not take fails like any other, with the screen it left.
            s = Fail(e.what());
        }
        if (s == Status::Running) return true;
        // No settling frame here: the screen is recorded as it was when the step gave up.
        if (s == Status::Failed) {
            Finish(false);
            return false;
        }
        settling_ = true;
        return true;
    }
    return false;
}

// Captures the screen before the controls are let go, so the record shows them as held. The index
// moves on after a failure too; failed_ is what stops the loop in BeforeFrame.
void ScriptedPlayer::Finish(bool ok) {
    const PlayStep& step = steps_[index_];
    ScreenRecord screen = ScreenRecord::Capture();
    nlohmann::json entry = {{"step", step.line}, {"result", ok ? "ok" : "failed"}, {"screen", screen.ToJson()}};
    // A null "tapped" means the tap clicked nothing; steps that do not tap have no such entry at
    // all.
    if (tappedSomething_) entry["tapped"] = tapped_.empty() ? nlohmann::json() : nlohmann::json(tapped_);
    if (step.kind == PlayStep::Kind::Hold) entry["held"] = held_;
    if (!ok) {
        entry["error"] = error_;
        failed_ = true;
        std::cerr << fmt::format("step {} failed (line {}: {}): {}\n  the screen showed {}\n", index_ + 1,
                                 step.lineNumber, Printable(step.line), Printable(error_),
                                 Printable(screen.Describe()));
    }
    record_.push_back(std::move(entry));
    // Done for failed steps too, or fingers and input would stay on the car. A hold's fingers thus
    // remain down through its settling frame.
    if (step.kind == PlayStep::Kind::Hold || step.kind == PlayStep::Kind::Autopilot) {
        ReleaseControls();
        VehicleRegistry::SetPlayerInput({});  // the player takes the car back and lets go
        autopilot_.reset();
    }
    started_ = -1.0;
    ++index_;
}

// Splits a hold between fingers and direct input. With throttle 1 and steer -0.5, a finger goes
// down on the throttle button and rest_.throttle becomes 0, while the steer stays in rest_ and
// Play sends it to the car every frame. A full value whose button is missing stays in rest_ as
// well.
void ScriptedPlayer::PressControls(const PlayStep& step) {
    rest_ = {step.throttle, step.brake, step.steer};
    held_ = nlohmann::json::array();
    auto* controls = SceneManager::FindObjectOfType<MobileControls>();
    if (!controls) return;  // none on the screen: the car takes the values as they are
    // A full press is a finger on its control, wherever that is drawn; whatever is on top there
    // takes it, as on the phone. Values between go to the car, as a stick's would.
    struct Full {
        // Refers into rest_, so clearing it in the loop takes the value out of what the car is
        // sent directly.
        float& value;
        float full;
        Ref<Button>& button;
    };
    for (Full f : {Full{rest_.throttle, 1.0f, controls->throttle}, Full{rest_.throttle, -1.0f, controls->brake},
                   Full{rest_.steer, 1.0f, controls->right}, Full{rest_.steer, -1.0f, controls->left}}) {
        Button* b = f.button.get();
        if (f.value != f.full || !b) continue;
        f.value = 0.0f;
        Press press{kFirstFinger + static_cast<EventSystem::PointerId>(presses_.size()),
                    EventSystem::Centre(EventSystem::ScreenRect(*b->gameObject()))};
        EventSystem::PointerDown(press.pointer, press.at);
        presses_.push_back(press);
        // Notes the button that really took the finger, which may be one lying over the control,
        // or null when there was none.
        Button* took = EventSystem::HeldButton(press.pointer);
        held_.push_back(took ? nlohmann::json(took->gameObject()->Path()) : nlohmann::json());
    }
}

void ScriptedPlayer::ReleaseControls() {
    for (const Press& p : presses_) EventSystem::PointerUp(p.pointer, p.at);
    presses_.clear();
    rest_ = {};
}

ScriptedPlayer::Status ScriptedPlayer::Fail(std::string why) {
    error_ = std::move(why);
    return Status::Failed;
}

// Looks once, without waiting; Play adds the waiting for WaitUntil. A missing object or one
// without a Button counts as not interactable.
bool ScriptedPlayer::Holds(const PlayStep& step) const {
    switch (step.target) {
        case PlayStep::Target::Text:
            return !ScreenRecord::VisibleTexts(step.subject).empty();
        case PlayStep::Target::Window:
            return ScreenRecord::IsWindowShown(step.subject);
        case PlayStep::Target::PopUp:
            return ScreenRecord::IsPopUpShown(step.subject);
        case PlayStep::Target::Interactable: {
            GameObject* go = ScreenRecord::FindPath(step.subject);
            auto* button = go ? go->GetComponent<Button>() : nullptr;
            return button && button->IsInteractable();
        }
        default:
            return false;
    }
}

// Compares red, green, blue and alpha, each within 0.01: 0.505 passes for 0.5, 0.52 does not.
ScriptedPlayer::Status ScriptedPlayer::ExpectColour(const PlayStep& step) {
    GameObject* go = ScreenRecord::FindPath(step.subject);
    auto* graphic = go ? go->GetComponent<Graphic>() : nullptr;
    if (!graphic) return Fail(fmt::format("no text or image at '{}'", step.subject));
    const Color& c = graphic->color();
    for (int i = 0; i < 4; ++i)
        if (std::abs(c[i] - step.colour[i]) > 0.01f)
            return Fail(fmt::format("its colour is {:.2f} {:.2f} {:.2f} {:.2f}", c.r, c.g, c.b, c.a));
    return Status::Done;
}

// Done here means only that the object was found and `go` is set; the caller then carries on with
// its step. Running and Failed are to be returned as they are.
ScriptedPlayer::Status ScriptedPlayer::WithObject(const PlayStep& step, double elapsed, GameObject*& go) {
    go = ScreenRecord::FindPath(step.subject);
    if (go) return Status::Done;
    if (elapsed < step.deadline) return Status::Running;
    return Fail(fmt::format("no object '{}' within {} s", step.subject, step.deadline));
}

ScriptedPlayer::Status ScriptedPlayer::Tap(const PlayStep& step, double elapsed) {
    glm::vec2 point{};
    if (step.target == PlayStep::Target::Text) {
        auto found = ScreenRecord::VisibleTexts(step.subject);
        if (found.empty()) {
            if (elapsed < step.deadline) return Status::Running;
            return Fail(fmt::format("no visible text \"{}\" within {} s", step.subject, step.deadline));
        }
        // VisibleTexts lists the topmost last, so of several equal texts the one in front is
        // tapped.
        point = EventSystem::Centre(EventSystem::ScreenRect(*found.back()->gameObject()));
    } else {
        GameObject* go = nullptr;
        if (Status s = WithObject(step, elapsed, go); s != Status::Done) return s;
        point = EventSystem::Centre(EventSystem::ScreenRect(*go));
    }
    // The tap goes to a point, not to the object, so something lying over it may take it. The step
    // is done even when nothing was clicked; the record's "tapped" entry tells.
    EventSystem::TapResult r = EventSystem::Tap(point);
    tappedSomething_ = true;
    if (r.clicked) tapped_ = r.button->gameObject()->Path();
    return Status::Done;
}

// Called again each frame while it returns Running, so a branch that taps, slides or drags returns
// Done straight after, or the action would be repeated.
ScriptedPlayer::Status ScriptedPlayer::Play(const PlayStep& step, double elapsed) {
    using Kind = PlayStep::Kind;
    switch (step.kind) {
        case Kind::Age: {
            auto& loader = Game::SceneLoader::_instance;
            if (!ScreenRecord::IsPopUpShown("AgeQuestion") || !loader) {
                if (elapsed < step.deadline) return Status::Running;
                return Fail(fmt::format("the age question was not asked within {} s", step.deadline));
            }
            Button* answer = (step.answer ? loader->ageYesButton : loader->ageNoButton).get();
            if (!answer) return Fail("the age panel has no answer button");
            EventSystem::TapResult r =
                EventSystem::Tap(EventSystem::Centre(EventSystem::ScreenRect(*answer->gameObject())));
            tappedSomething_ = true;
            if (r.clicked) tapped_ = r.button->gameObject()->Path();
            return Status::Done;
        }
        case Kind::Tap:
            return Tap(step, elapsed);
        case Kind::Slide: {
            GameObject* go = nullptr;
            if (Status s = WithObject(step, elapsed, go); s != Status::Done) return s;
            auto* slider = go->GetComponent<Slider>();
            if (!slider) return Fail(fmt::format("'{}' is no slider", step.subject));
            Rect r = EventSystem::ScreenRect(*go);
            float span = slider->maxValue() - slider->minValue();
            // The value's place along the slider: on a range from 0 to 10, 2.5 gives 0.25, a press
            // a quarter of the way across. Values outside the range press an end, and a range of
            // no width presses the left edge.
            float t = span > 0 ? (step.value - slider->minValue()) / span : 0.0f;
            EventSystem::PressSlider({r.x + std::clamp(t, 0.0f, 1.0f) * r.width, r.y + r.height * 0.5f});
            return Status::Done;
        }
        case Kind::Drag:
        case Kind::Page: {
            GameObject* go = nullptr;
            if (Status s = WithObject(step, elapsed, go); s != Status::Done) return s;
            glm::vec2 delta{step.dx, step.dy};
            if (step.kind == Kind::Page) {
                auto* view = go->GetComponent<PageScrollView>();
                if (!view) return Fail(fmt::format("'{}' is no page scroll view", step.subject));
                // For a page step dy counts pages: 2 on a view with pages 300 high drags by 600.
                delta = {0.0f, step.dy * view->pageHeight()};
            }
            EventSystem::Drag(EventSystem::Centre(EventSystem::ScreenRect(*go)), delta);
            return Status::Done;
        }
        case Kind::Hold:
            if (elapsed >= step.seconds) return Status::Done;
            VehicleRegistry::SetPlayerInput(rest_);
            return Status::Running;
        case Kind::Autopilot:
            if (!step.untilDone && elapsed >= step.seconds) return Status::Done;
            // On a career track the autopilot drives the route gate by gate while its clock runs,
            // as the career run does; anywhere else it collects what the city holds.
            if (auto* mission = Game::MissionController::Instance.get(); mission && mission->trackData) {
                // False ends only a step that runs until done; a timed one drives on until its
                // seconds are up.
                bool gate = autopilot_->DriveRace();
                if (!gate && step.untilDone) return Status::Done;
                return Status::Running;
            }
            autopilot_->Drive();
            // Asked before the deadline, so an autopilot that finishes on the last frame still
            // succeeds.
            if (step.untilDone && autopilot_->Finished()) return Status::Done;
            if (step.untilDone && elapsed >= step.deadline)
                return Fail(
                    fmt::format("the autopilot still had places to drive to after {} s ({} reached, {} given up)",
                                step.deadline, autopilot_->reached(), autopilot_->givenUp()));
            return Status::Running;
        case Kind::Wait:
            return elapsed >= step.seconds ? Status::Done : Status::Running;
        case Kind::WaitUntil:
            if (Holds(step)) return Status::Done;
            if (elapsed < step.deadline) return Status::Running;
            return Fail(fmt::format("not shown within {} s", step.deadline));
        case Kind::Expect: {
            if (step.target == PlayStep::Target::Colour) return ExpectColour(step);
            bool holds = Holds(step);
            // Succeeds when what is seen and what is wanted agree: a negated step fails if the
            // thing holds, a plain one if it does not. It is judged on the first try, without a
            // deadline.
            if (holds != step.negated) return Status::Done;
            if (step.target == PlayStep::Target::Interactable)
                return Fail(step.negated ? "it would take a tap" : "it would take no tap (hidden or not interactable)");
            return Fail(step.negated ? "it is shown" : "it is not shown");
        }
    }
    return Fail("unknown step");
}

// Steps after a failure have no record. If the third of five fails, the line reads "play: 3 of 5
// steps played, 2 ok, stopped at the failed one".
void ScriptedPlayer::Report(nlohmann::json& summary, std::ostream& out) const {
    summary["steps"] = record_;
    size_t ok = 0;
    for (auto& s : record_) ok += s["result"] == "ok";
    out << fmt::format("play: {} of {} steps played, {} ok{}\n", record_.size(), steps_.size(), ok,
                       failed_ ? ", stopped at the failed one" : "");
    for (auto& s : record_) {
        std::string windows;
        for (auto& w : s["screen"]["windows"]) windows += (windows.empty() ? "" : ", ") + w.get<std::string>();
        out << fmt::format("  {:6} {}  [{}]\n", s["result"].get<std::string>(), Printable(s["step"].get<std::string>()),
                           windows);
    }
}

}  // namespace cd::app
