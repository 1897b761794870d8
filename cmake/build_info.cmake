# Writes the program's build information (the project version and the commit it was built from) into
# OUT, touching the file only when its text changes, so a build after an unchanged tree relinks nothing.
# Run at every build: -DSOURCE_DIR=... -DOUT=... -DVERSION=... [-DCOMMIT=...]
if(NOT COMMIT)
  execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_failed)
  if(git_failed OR NOT COMMIT)
    set(COMMIT "unknown")
  else()
    execute_process(COMMAND git -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(changes)
      string(APPEND COMMIT "-modified")
    endif()
  endif()
endif()
set(text "// Written by cmake/build_info.cmake at build time.\n#include \"app/build_info.h\"\n\nnamespace cd::app {\nconst char* const kVersion = \"${VERSION}\";\nconst char* const kCommit = \"${COMMIT}\";\n}  // namespace cd::app\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
