# The library's Debian packages beside the game's: libmxm0, the shared library, named after its
# soname, and libmxm-dev, what building against it needs. Their files come from the library's
# install components of the same names; here are the packages' fields and the files every
# Debian package carries. Included by install.cmake before CPack.
foreach(component libmxm0 libmxm-dev)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${component})
  set(CPACK_DEBIAN_${upper}_PACKAGE_SOURCE brackleton)
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${component}
    COMPONENT ${component})
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${component} RENAME copyright
    COMPONENT ${component})
endforeach()

set(CPACK_DEBIAN_LIBMXM0_PACKAGE_SECTION libs)
# Only what the library scan finds: the C and C++ runtimes.
set(CPACK_DEBIAN_LIBMXM0_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_LIBMXM-DEV_PACKAGE_SECTION libdevel)
# Linking the static library (pkg-config --static) needs the C++ runtime's own development files.
set(CPACK_DEBIAN_LIBMXM-DEV_PACKAGE_DEPENDS "libmxm0 (= ${CMAKE_PROJECT_VERSION}), libstdc++-12-dev | libstdc++-dev")
# Programs built against this version run with any later one of the same soname.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_BRACKLETON_MULTI_ARCH_SAME libmxm0 libmxm-dev)
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_library_control.cmake)

string(JOIN "\n" library_description
  "libmxm plays tracker modules, MXM as they are and XM converted in memory, into"
  "44,100 Hz stereo frames, as 16-bit integers or as floats: a small C library"
  "with nothing beyond the C and C++ runtimes, bit-exact, and allocating, locking"
  "and blocking nothing while it renders. The song's position, a jump, a loop,"
  "the master volume and each channel's volume and mute can change while it plays.")
string(JOIN "\n" CPACK_DEBIAN_LIBMXM0_DESCRIPTION
  "tracker-module replayer library"
  "${library_description}"
  "."
  "This package holds the shared library.")
string(JOIN "\n" CPACK_DEBIAN_LIBMXM-DEV_DESCRIPTION
  "tracker-module replayer library (development files)"
  "${library_description}"
  "."
  "This package holds the header mxm.h, the static library, the pkg-config and"
  "CMake files and the manual page mxm(3).")
