# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
#   bin/citydrive                              the game
#   share/citydrive/                           its resources (found relative to bin/, see app_paths.cpp)
#   share/applications/citydrive.desktop       the menu entry, with its icons in share/icons/hicolor
#   share/man/man6/citydrive.6.gz              the manual page
#   share/doc/citydrive/                       README, copyright (the licences of what ships)
install(TARGETS citydrive RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/citydrive
  # The sources of the test bundles and the designers' notes are not the game's data; the licences
  # stay beside the files they cover.
  PATTERN bundle_sources EXCLUDE
  REGEX "/[^/]*\\.md$" EXCLUDE
  PATTERN LICENSE.md)
install(FILES packaging/citydrive.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/icons/citydrive.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128 256)
  install(FILES packaging/icons/citydrive_${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME citydrive.png)
endforeach()

# Manual pages are installed compressed, as Debian's are (-n: no time stamp, so builds repeat).
set(MAN_GZ ${CMAKE_CURRENT_BINARY_DIR}/citydrive.6.gz)
add_custom_command(OUTPUT ${MAN_GZ}
  COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/citydrive.6 > ${MAN_GZ}
  DEPENDS packaging/citydrive.6 VERBATIM)
add_custom_target(citydrive_man ALL DEPENDS ${MAN_GZ})
install(FILES ${MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME citydrive)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "citydrive developers <citydrive@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "city-driving game: free ride, career tracks and online rooms")
set(CPACK_PACKAGE_DESCRIPTION "Drive one car at a time through open cities: pick up map fragments,
car parts and money, open speed cameras, race timed checkpoint tracks for a
reward and a best time, and drive in online rooms of four. A garage to unlock,
select, paint and tune cars, and a city map to unlock cities.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the shared libraries the program links (dpkg-shlibdeps), plus what it opens at run time:
# the GL and EGL libraries and the Mesa driver the 3D view opens by name (without them the window draws
# the 2D view).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1, libegl1, libgl1-mesa-dri, libegl-mesa0, libglx-mesa0")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_CURRENT_BINARY_DIR}/package)
include(CPack)
