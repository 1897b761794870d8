#pragma once

#include <CLI/CLI.hpp>

namespace cd::app {

// `citydrive profile show|reset|path|export|import`: the stored player profile in a data folder.
//   show [--raw]   the profile pretty printed and the career results; --raw prints the stored
//                  profile text exactly (nothing when there is none), then the stored career
//                  results as one line of JSON
//   reset --yes    deletes the profile and the career results (refused without --yes)
//   path           the preferences file that holds them
//   export FILE    the profile and the career results as one portable JSON document
//   import FILE    replaces them with a document's, once all of it checks out; the previous
//                  store is kept beside it
void AddProfileCommand(CLI::App& app);

}  // namespace cd::app
