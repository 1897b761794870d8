#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include "app/build_info.h"
#include "app/bundle_command.h"
#include "app/command_guard.h"
#include "app/components_command.h"
#include "app/content_command.h"
#include "app/profile_command.h"
#include "app/run_command.h"
#include "app/window/play_command.h"

int main(int argc, char** argv) {
    CLI::App app{"citydrive: the game logic of a city-driving game, run headless or played in a window"};
    app.set_version_flag("-V,--version", fmt::format("citydrive {} (commit {})", cd::app::kVersion, cd::app::kCommit));
    app.require_subcommand(1);
    cd::app::AddRunCommand(app);
    cd::app::AddBundleCommand(app);
    cd::app::AddContentCommand(app);
    cd::app::AddProfileCommand(app);
    cd::app::AddPlayCommand(app);
    cd::app::AddComponentsCommand(app);
    // Every command guards itself; this catches what a command added later might not.
    return cd::app::Guarded("", [&] {
        try {
            app.parse(argc, argv);
        } catch (const CLI::CallForHelp& e) {
            return app.exit(e);
        } catch (const CLI::CallForAllHelp& e) {
            return app.exit(e);
        } catch (const CLI::CallForVersion& e) {
            return app.exit(e);
        } catch (const CLI::RuntimeError& e) {
            return e.get_exit_code();  // a command's own result, already reported
        } catch (const CLI::ParseError& e) {
            // A command line we cannot use is a usage error: exit 2, as every command's own checks do,
            // rather than the parser's own code for each kind of mistake.
            app.exit(e);
            return 2;
        }
        return 0;
    });
}
