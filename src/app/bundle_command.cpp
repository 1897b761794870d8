/*
 * Registers a `bundle pack` subcommand whose callback packs a folder into one bundle file and
 * lists the entries written. The parser fills a PackOptions, the callback hands it to Pack, and
 * RunGuarded turns anything thrown on the way into an error line and a failing exit status.
 */
#include "app/bundle_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "app/command_guard.h"
#include "platform/io/bundle_archive.h"
#include "platform/io/bundle_packer.h"

namespace cd::app {
namespace {

struct PackOptions {
    std::string folder;
    std::string out;
    bool store = false;
};

int Pack(const PackOptions& o) {
    auto names = BundlePacker::Pack(o.folder, o.out, BundlePackOptions{!o.store});
    std::cout << "packed " << names.size() << (names.size() == 1 ? " entry" : " entries") << " into " << o.out << "\n";
    for (auto& n : names) std::cout << "  " << n << "\n";
    return 0;
}

}  // namespace

void AddBundleCommand(CLI::App& app) {
    CLI::App* bundle = app.add_subcommand("bundle", "Content bundles");
    bundle->require_subcommand(1);
    // Shared, because the parser fills it and runs the callback after this function has returned;
    // the callback's copy keeps it alive.
    auto opts = std::make_shared<PackOptions>();
    CLI::App* pack = bundle->add_subcommand(
        "pack", "Make a bundle from a folder: one entry per file, named by its path in the folder, in name order");
    pack->add_option("DIR", opts->folder, "Folder to pack")->required();
    pack->add_option("OUT", opts->out, "Bundle file to write")->required();
    pack->add_flag("--store", opts->store, "Store entries without compressing them");
    pack->callback([opts] { RunGuarded("bundle pack", [&] { return Pack(*opts); }); });
}

}  // namespace cd::app
