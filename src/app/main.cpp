#include <CLI/CLI.hpp>

#include "app/run_command.h"

int main(int argc, char** argv) {
    CLI::App app{"citydrive: the game logic of a city-driving game, run headless"};
    app.require_subcommand(1);
    cd::app::AddRunCommand(app);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
