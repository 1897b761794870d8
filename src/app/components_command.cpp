/*
 * Adds a `components` subcommand whose callback prints the names ComponentRegistry gives, one to a
 * line and in the registry's own order.
 */
#include "app/components_command.h"

#include <iostream>

#include "platform/core/component_registry.h"

namespace cd::app {

void AddComponentsCommand(CLI::App& app) {
    CLI::App* components =
        app.add_subcommand("components", "List the component types scene files and templates may name");
    components->callback([] {
        for (const std::string& name : ComponentRegistry::Names()) std::cout << name << "\n";
    });
}

}  // namespace cd::app
