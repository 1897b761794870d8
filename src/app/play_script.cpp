#include "app/play_script.h"

#include <fmt/format.h>

#include <cmath>
#include <sstream>

#include "app/run_limits.h"
#include "app/screen_record.h"
#include "platform/io/user_file.h"
#include "ui/windows/window_type.h"

// The play-script language: one step a line, run in order, as a person would act on the screen.
//
//   # a comment; blank lines are skipped
//   age yes|no [within S]           answer the age question once its panel is up
//   tap "TEXT" [within S]           tap the text shown in the current language, once it is visible
//   tap PATH [within S]             tap where the object at PATH is drawn (once it exists); the tap
//                                   lands on whatever is on top there, so a hidden or covered
//                                   button takes nothing, as on a phone
//   slide PATH VALUE                press the slider at PATH where VALUE (in its own range) lies
//   drag PATH DX DY                 drag from the centre of PATH by DX, DY pixels (+y is up)
//   page PATH next|previous         drag the page scroll view at PATH by one page
//   hold throttle|brake|steer V ... for S
//                                   hold the car's controls (one or more of the three) for S seconds:
//                                   a full press (throttle or steer at 1 or -1) is a finger on the
//                                   on-screen pedal or steering button, values between go to the car
//   autopilot [within S]            hand the car to the autopilot until it has nothing left to drive to
//   autopilot for S                 hand it over for S seconds, then take it back
//   wait S                          let S seconds pass
//   wait until "TEXT" [within S]    wait until the text is visible
//   wait until window NAME [within S]   until the window (a WindowType name: Garage, Settings, ...) is shown
//   wait until popup NAME [within S]    until the pop-up (Loading, AgeQuestion, ShopPopUp, Pause,
//                                       ExitConfirmation) is shown
//   expect [no] "TEXT"              the text is (not) visible now
//   expect [no] window NAME         the window is (not) shown now
//   expect [no] popup NAME          the pop-up is (not) shown now
//   expect [no] interactable PATH   the button at PATH would (not) take a tap now
//   expect colour PATH R G B [A]    the text or image at PATH is tinted so now (each 0 to 1, within 0.01)
//
// Texts are in double quotes, with \" and \\ inside. A path is a bare word, the object's names from
// its scene root, "Navigation/Sections/Shop" (any loaded scene); `path "A B/C"` takes a path whose
// names hold spaces. Seconds are real time; a deadline left out is 10 seconds (20 minutes for the
// autopilot). A step that fails stops the run.
namespace cd::app {
namespace {

constexpr double kDefaultDeadline = 10.0;
constexpr double kAutopilotDeadline = 20 * 60.0;

struct Token {
    std::string text;
    bool quoted = false;
};

class Line {
public:
    Line(std::vector<Token> tokens, std::string where) : tokens_(std::move(tokens)), where_(std::move(where)) {}

    bool Done() const { return at_ >= tokens_.size(); }
    bool PeekQuoted() const { return !Done() && tokens_[at_].quoted; }
    bool PeekWord(const char* word) const { return !Done() && !tokens_[at_].quoted && tokens_[at_].text == word; }
    bool TakeWord(const char* word) {
        if (!PeekWord(word)) return false;
        ++at_;
        return true;
    }
    const Token& Next(const char* what) {
        if (Done()) Fail(fmt::format("{} is missing", what));
        return tokens_[at_++];
    }
    std::string Word(const char* what) {
        const Token& t = Next(what);
        if (t.quoted) Fail(fmt::format("{} is a bare word, not a quoted text", what));
        return t.text;
    }
    std::string Quoted(const char* what) {
        const Token& t = Next(what);
        if (!t.quoted) Fail(fmt::format("{} is a text in double quotes", what));
        return t.text;
    }
    double Number(const char* what, bool allowNegative = false) {
        std::string w = Word(what);
        double v = 0;
        size_t used = 0;
        try {
            v = std::stod(w, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != w.size() || !std::isfinite(v)) Fail(fmt::format("{} must be a number, not '{}'", what, w));
        if (!allowNegative && v < 0) Fail(fmt::format("{} must not be negative", what));
        return v;
    }
    // Seconds to wait or hold, up to a year, as a run takes.
    double Seconds(const char* what) {
        double v = Number(what);
        if (v > kMaxRunSeconds) Fail(fmt::format("{} is at most {:.0f} (a year)", what, kMaxRunSeconds));
        return v;
    }
    // An object path: a bare word or `path "..."`.
    std::string Path(const char* what) {
        if (TakeWord("path")) return Quoted(what);
        return Word(what);
    }
    double Within(double fallback) {
        if (!TakeWord("within")) return fallback;
        return Seconds("the deadline (seconds after `within`)");
    }
    void End() {
        if (!Done()) Fail(fmt::format("unexpected '{}' at the end of the step", tokens_[at_].text));
    }
    [[noreturn]] void Fail(const std::string& why) const { throw PlayScriptError(where_ + ": " + why); }

private:
    std::vector<Token> tokens_;
    size_t at_ = 0;
    std::string where_;
};

std::vector<Token> Tokenise(const std::string& line, const std::string& where) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token t{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size()) {
                    t.text += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    t.text += d;
                }
            }
            if (!closed) throw PlayScriptError(where + ": a text is not closed with \"");
            out.push_back(std::move(t));
        } else {
            Token t;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"' && line[i] != '#')
                t.text += line[i++];
            out.push_back(std::move(t));
        }
    }
    return out;
}

// The step's text without its comment: what the summary shows as "step".
std::string Written(const std::string& line) {
    bool quoted = false;
    size_t end = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && quoted) {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            end = i;
            break;
        }
    }
    std::string s = line.substr(0, end);
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

void CheckWindow(Line& l, const std::string& name) {
    if (!UI::Windows::ParseWindowType(name))
        l.Fail(fmt::format("no window '{}' (Map, Garage, Settings, Shop, Game, Career, ModeSelection, Multiplayer)",
                           name));
}

// `"TEXT"`, `window NAME` or `popup NAME`, for wait until and expect.
void Subject(Line& l, PlayStep& s) {
    if (l.TakeWord("window")) {
        s.target = PlayStep::Target::Window;
        s.subject = l.Word("the window's name");
        CheckWindow(l, s.subject);
    } else if (l.TakeWord("popup")) {
        s.target = PlayStep::Target::PopUp;
        s.subject = l.Word("the pop-up's name");
        if (!ScreenRecord::IsKnownPopUp(s.subject)) l.Fail(fmt::format("no pop-up '{}'", s.subject));
    } else {
        s.target = PlayStep::Target::Text;
        s.subject = l.Quoted("the text");
    }
}

PlayStep ParseStep(Line& l) {
    PlayStep s;
    std::string verb = l.Word("the step");
    if (verb == "age") {
        s.kind = PlayStep::Kind::Age;
        std::string a = l.Word("the answer (yes or no)");
        if (a != "yes" && a != "no") l.Fail("the age question is answered yes or no");
        s.answer = a == "yes";
        s.deadline = l.Within(kDefaultDeadline);
    } else if (verb == "tap") {
        s.kind = PlayStep::Kind::Tap;
        if (l.Done()) l.Fail("tap what? a \"text\" or an object path");
        if (l.PeekQuoted()) {
            s.target = PlayStep::Target::Text;
            s.subject = l.Quoted("the text");
        } else {
            s.target = PlayStep::Target::Path;
            s.subject = l.Path("the object path");
        }
        s.deadline = l.Within(kDefaultDeadline);
    } else if (verb == "slide") {
        s.kind = PlayStep::Kind::Slide;
        s.target = PlayStep::Target::Path;
        s.subject = l.Path("the slider's path");
        s.value = static_cast<float>(l.Number("the value", true));
        s.deadline = l.Within(kDefaultDeadline);
    } else if (verb == "drag") {
        s.kind = PlayStep::Kind::Drag;
        s.target = PlayStep::Target::Path;
        s.subject = l.Path("the object path");
        s.dx = static_cast<float>(l.Number("DX", true));
        s.dy = static_cast<float>(l.Number("DY", true));
        s.deadline = l.Within(kDefaultDeadline);
    } else if (verb == "page") {
        s.kind = PlayStep::Kind::Page;
        s.target = PlayStep::Target::Path;
        s.subject = l.Path("the scroll view's path");
        std::string dir = l.Word("next or previous");
        if (dir != "next" && dir != "previous") l.Fail("a scroll view pages to the next or the previous page");
        s.dy = dir == "next" ? 1.0f : -1.0f;
        s.deadline = l.Within(kDefaultDeadline);
    } else if (verb == "hold") {
        s.kind = PlayStep::Kind::Hold;
        bool any = false;
        while (!l.PeekWord("for")) {
            std::string control = l.Word("a control (throttle, brake or steer)");
            float* into = control == "throttle" ? &s.throttle
                          : control == "brake"  ? &s.brake
                          : control == "steer"  ? &s.steer
                                                : nullptr;
            if (!into) l.Fail(fmt::format("no control '{}' (throttle, brake or steer)", control));
            double v = l.Number("the control's value", true);
            double lo = control == "brake" ? 0.0 : -1.0;
            if (v < lo || v > 1.0) l.Fail(fmt::format("{} runs from {} to 1", control, lo));
            *into = static_cast<float>(v);
            any = true;
        }
        if (!any) l.Fail("hold which control? throttle, brake or steer with a value");
        l.TakeWord("for");
        s.seconds = l.Seconds("the seconds to hold");
    } else if (verb == "autopilot") {
        s.kind = PlayStep::Kind::Autopilot;
        if (l.TakeWord("for")) {
            s.seconds = l.Seconds("the seconds");
        } else {
            s.untilDone = true;
            s.deadline = l.Within(kAutopilotDeadline);
        }
    } else if (verb == "wait") {
        if (l.TakeWord("until")) {
            s.kind = PlayStep::Kind::WaitUntil;
            Subject(l, s);
            s.deadline = l.Within(kDefaultDeadline);
        } else {
            s.kind = PlayStep::Kind::Wait;
            s.seconds = l.Seconds("the seconds to wait");
        }
    } else if (verb == "expect") {
        s.kind = PlayStep::Kind::Expect;
        s.negated = l.TakeWord("no");
        if (l.TakeWord("interactable")) {
            s.target = PlayStep::Target::Interactable;
            s.subject = l.Path("the button's path");
        } else if (l.TakeWord("colour")) {
            if (s.negated) l.Fail("expect a colour, not its absence");
            s.target = PlayStep::Target::Colour;
            s.subject = l.Path("the text's or image's path");
            for (int i = 0; i < 4; ++i) {
                if (i == 3 && l.Done()) break;
                double v = l.Number(i == 3 ? "alpha" : "red, green and blue");
                if (v > 1.0) l.Fail("a colour's parts run from 0 to 1");
                s.colour[i] = static_cast<float>(v);
            }
        } else {
            Subject(l, s);
        }
    } else {
        l.Fail(fmt::format("unknown step '{}' (age, tap, slide, drag, page, hold, autopilot, wait, expect)", verb));
    }
    l.End();
    return s;
}

}  // namespace

std::vector<PlayStep> ParsePlayScript(const std::string& text, const std::string& fileLabel) {
    std::vector<PlayStep> steps;
    // A script saved by an editor that marks its encoding, or with Windows line ends, is the same script.
    std::string_view body = text;
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    std::istringstream in{std::string(body)};
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string where = fmt::format("{}:{}", fileLabel, number);
        auto tokens = Tokenise(raw, where);
        if (tokens.empty()) continue;
        Line line(std::move(tokens), where);
        PlayStep step = ParseStep(line);
        step.line = Written(raw);
        step.lineNumber = number;
        // Each step played keeps a record of the screen: the steps a run can keep are bounded.
        if (steps.size() == kMaxPlayScriptSteps)
            throw PlayScriptError(
                fmt::format("{}: more than {} steps; a script holds at most that many", where, kMaxPlayScriptSteps));
        steps.push_back(std::move(step));
    }
    if (steps.empty()) throw PlayScriptError(fileLabel + ": the script has no steps");
    return steps;
}

std::vector<PlayStep> LoadPlayScript(const std::filesystem::path& file) {
    std::string text;
    try {
        text = UserFile::Read(file, kMaxPlayScriptBytes);
    } catch (const UserFileError& e) {
        throw PlayScriptError(e.what());
    }
    return ParsePlayScript(text, file.string());
}

}  // namespace cd::app
