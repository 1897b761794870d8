#pragma once

namespace cd::app {

// The project version and the commit the program was built from ("unknown" outside a git checkout,
// "-modified" after it when the tree had uncommitted changes). Defined in a file the build writes,
// linked into the executable only, so a new commit relinks the program and no library.
extern const char* const kVersion;
extern const char* const kCommit;

}  // namespace cd::app
