# Where `cmake --install` puts the game: Debian's places on Linux, from which CPack makes the
# Debian package; one folder on Windows, which tools/release/windows_build.sh zips.
include(GNUInstallDirs)

if(WIN32)
  # Everything side by side in one folder: Windows finds the DLLs next to the executables.
  install(TARGETS brackleton mxm RUNTIME DESTINATION .)
  # The SDL libraries as tools/release/sdl_for_windows.sh installs them, in the find root.
  foreach(library SDL2 SDL2_image SDL2_mixer)
    find_file(BRACKLETON_${library}_DLL ${library}.dll PATHS ${CMAKE_FIND_ROOT_PATH}
      PATH_SUFFIXES bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    find_file(BRACKLETON_${library}_LICENSE ${library}.txt PATHS ${CMAKE_FIND_ROOT_PATH}
      PATH_SUFFIXES share/licenses NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    install(FILES ${BRACKLETON_${library}_DLL} DESTINATION .)
    install(FILES ${BRACKLETON_${library}_LICENSE} DESTINATION licenses)
  endforeach()
  install(FILES README.md LICENSE DESTINATION .)
  return()
endif()

# Everything below is the game's package; the library's install rules name their own.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME brackleton)
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/brackleton)
# Debian keeps games in games/ beside bin/; the music tool is no game.
install(TARGETS brackleton RUNTIME DESTINATION games)
install(TARGETS mxm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# mxm play runs it (mxm itself loads nothing of SDL): a helper, not a command of its own.
install(TARGETS mxm-play RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/brackleton)
# The desktop file and the software centres' metadata share one id.
set(BRACKLETON_APP_ID org.example.brackleton)
install(FILES assets/icons/${BRACKLETON_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES assets/icons/${BRACKLETON_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES assets/pictures/icon.png RENAME brackleton.png
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/32x32/apps)
foreach(size 16 22 24 48 64 128 256)
  install(FILES assets/icons/brackleton_${size}.png RENAME brackleton.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Man pages go in compressed, as Debian keeps them.
set(man_pages "")
foreach(page brackleton.6 mxm.1)
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/man/${page} > ${gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page} VERBATIM)
  list(APPEND man_pages ${gz})
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A native package's changelog, compressed as Debian keeps it.
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/debian/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/debian/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# mxm in /usr/bin beside the game in /usr/games is deliberate; the override says why.
install(FILES docs/debian/lintian-overrides RENAME brackleton
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(BRACKLETON_MAINTAINER "Brackleton developers <brackleton@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brackleton)
set(CPACK_PACKAGE_VENDOR "Brackleton developers")
set(CPACK_STRIP_FILES ON)
# The install runs with the packages' own prefix, /usr, under a staging DESTDIR, so what the
# install writes (pkg-config's file) names the prefix the packages install to.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
# One package per install component: the game's, and the library's where it is built. The
# game's fields are the defaults; the library's packages set each of theirs.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_BRACKLETON_PACKAGE_NAME brackleton)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BRACKLETON_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens OpenGL at run time, so the library scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libgl1)
# CPack puts the project's summary in front of every component's description unless it is left
# at its default, so each package's description starts with its own summary line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
# Lines of the long description stay under 80 characters, as Debian's tools show them.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "small arcade game in a night desert"
  "A figure in a night desert throws pies, joysticks, rings, bananas and bottles"
  "at boots, vultures, lassos and shaggy faces that fly in from the right."
  "Every picture, sound effect and the music live inside the one executable;"
  "the music is played by the game's own replayer for MXM tracker modules,"
  "which the mxm tool renders and inspects.")
include(cmake/library_packages.cmake)
# Each file installed goes into one of the three packages: a rule without its component would
# make a fourth.
get_cmake_property(install_components COMPONENTS)
list(REMOVE_ITEM install_components brackleton libmxm0 libmxm-dev)
if(install_components)
  message(FATAL_ERROR "install rules outside the packages' components: ${install_components}")
endif()
include(CPack)
