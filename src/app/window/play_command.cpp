/*
 * Registers the play subcommand and turns its parsed options into a run of the game with a window.
 * The options are bound to two shared structs; the callback then checks them, fills a
 * WindowOptions, resolves the run's options and starts Run under RunGuarded with a factory that
 * makes the window. An option refused on the way throws CLI::RuntimeError(2) before Run is
 * reached.
 */
#include "app/window/play_command.h"

#include <cmath>
#include <iostream>
#include <memory>

#include "app/command_guard.h"
#include "app/run_command.h"
#include "app/window/game_window.h"

namespace cd::app {
namespace {

struct PlayOptions {
    std::string windowed;
    bool fullscreen = false;
    std::string screenshot;
    double after = 3.0;
    bool autopilot = false;
    std::string view = "3d";
};

}  // namespace

void AddPlayCommand(CLI::App& app) {
    // Parsing writes into these structs after this function has returned; the pointers copied into
    // the callback keep them alive until then.
    auto run = std::make_shared<RunOptions>();
    auto play = std::make_shared<PlayOptions>();
    CLI::App* cmd = app.add_subcommand(
        "play", "Play the game in a window: the run's options, shown and driven by a person (or the autopilot)");
    AddRunOptions(cmd, *run);
    auto* windowed = cmd->add_option("--windowed", play->windowed, "Window size, WxH (default 1280x720)");
    cmd->add_flag("--fullscreen", play->fullscreen, "Fill the screen")->excludes(windowed);
    auto* shot = cmd->add_option("--screenshot", play->screenshot,
                                 "Render the frame at --after seconds of game time to this PNG file and exit");
    cmd->add_option("--after", play->after, "Seconds of game time before the screenshot (default 3)")->needs(shot);
    cmd->add_flag("--autopilot", play->autopilot, "The autopilot drives the car while the window shows it");
    cmd->add_option("--view", play->view, "3d (OpenGL 3.3, the default) or 2d (from above)")
        ->check(CLI::IsMember({"2d", "3d"}));
    cmd->callback([run, play, cmd] {
        WindowOptions w;
        // Without --windowed the size stays at what WindowOptions starts with.
        if (!play->windowed.empty()) {
            auto size = ParseWindowSize(play->windowed);
            if (!size) {
                std::cerr << "--windowed: give the size as WxH, e.g. 1280x720 (64 to 16384 pixels each way)\n";
                throw CLI::RuntimeError(2);
            }
            std::tie(w.width, w.height) = *size;
        }
        // The comparison is negated so that NaN, for which >= is false, is refused too; isfinite
        // then refuses infinity.
        if (!(play->after >= 0.0) || !std::isfinite(play->after)) {
            std::cerr << "--after must be a number of seconds, not negative\n";
            throw CLI::RuntimeError(2);
        }
        w.fullscreen = play->fullscreen;
        w.screenshot = play->screenshot;
        w.screenshotAfter = play->after;
        w.keyboardDriving = !play->autopilot;
        w.view = play->view == "2d" ? ViewKind::TwoD : ViewKind::ThreeD;
        if (!ResolveRunOptions(cmd, *run)) throw CLI::RuntimeError(2);
        // Set after ResolveRunOptions, so this command's own flag has the last word.
        run->autopilot = play->autopilot;
        RunGuarded("play", [&] {
            // The factory carries its own copy of the window options. A window that throws while
            // opening becomes a printed reason and a null front end.
            return Run(*run, [w]() -> std::unique_ptr<FrontEnd> {
                try {
                    return std::make_unique<GameWindow>(w);
                } catch (const std::exception& e) {
                    std::cerr << "play: the window did not open: " << e.what() << "\n";
                    return nullptr;
                }
            });
        });
    });
}

}  // namespace cd::app
