#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cd::app {

// A line of a play script that is not a step: the message names the file, the line and why.
class PlayScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One step of a play script, parsed (see ParsePlayScript for the language).
struct PlayStep {
    enum class Kind { Age, Tap, Slide, Drag, Page, Hold, Autopilot, Wait, WaitUntil, Expect };
    // What a step looks for on the screen.
    enum class Target { None, Text, Path, Window, PopUp, Interactable, Colour };

    Kind kind = Kind::Wait;
    std::string line;  // the step as written, without comment and outer spaces
    int lineNumber = 0;

    Target target = Target::None;
    std::string subject;                                // the text, object path, window or pop-up name
    bool negated = false;                               // expect no ...
    bool answer = false;                                // age: yes
    float value = 0.0f;                                 // slide: the value
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};         // expect colour: red, green, blue, alpha
    float dx = 0.0f, dy = 0.0f;                         // drag: pixels; page: dy = +1 next, -1 previous
    float throttle = 0.0f, brake = 0.0f, steer = 0.0f;  // hold
    bool untilDone = false;                             // autopilot: until nothing is left (else for `seconds`)
    double seconds = 0.0;                               // wait, hold, autopilot for
    double deadline = 0.0;                              // the longest the step may take before it fails
};

// The largest play script read, and the most steps it may hold: far more than any session of
// play takes, and a bound on what a run keeps of the screens it went through.
constexpr size_t kMaxPlayScriptBytes = 1u << 20;
constexpr size_t kMaxPlayScriptSteps = 10000;

// Steps of a play script in file order. Throws PlayScriptError for the first line that is not a
// step, before anything runs.
std::vector<PlayStep> ParsePlayScript(const std::string& text, const std::string& fileLabel);
std::vector<PlayStep> LoadPlayScript(const std::filesystem::path& file);

}  // namespace cd::app
