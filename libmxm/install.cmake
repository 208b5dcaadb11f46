# Where `cmake --install` (and CPack) puts the library, in two components: libmxm0 (the shared
# library under its soname) and libmxm-dev (the header, the static library, the .so link,
# pkg-config's and CMake's files, the man page).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS mxm_shared EXPORT mxmTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libmxm0 NAMELINK_COMPONENT libmxm-dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libmxm0
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libmxm-dev)
install(TARGETS mxm_static EXPORT mxmTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libmxm-dev)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/include/mxm.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT libmxm-dev)

set(mxm_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mxm)
install(EXPORT mxmTargets NAMESPACE mxm:: DESTINATION ${mxm_cmake_dir} COMPONENT libmxm-dev)
configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/mxmConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/mxmConfig.cmake INSTALL_DESTINATION ${mxm_cmake_dir})
# 0.x: a new minor version may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/mxmConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/mxmConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/mxmConfigVersion.cmake
  DESTINATION ${mxm_cmake_dir} COMPONENT libmxm-dev)

# pkg-config's file names the prefix it is installed under, which only the install knows
# (`cmake --install --prefix`, or CPack's /usr), so the install writes it. The Windows zip is
# unpacked anywhere: there the prefix is the file's own place.
if(WIN32)
  set(mxm_pc_prefix "\\\${pcfiledir}/../..")
else()
  set(mxm_pc_prefix "\${CMAKE_INSTALL_PREFIX}")
endif()
install(CODE "
  set(mxm_pc_prefix \"${mxm_pc_prefix}\")
  set(PROJECT_VERSION ${PROJECT_VERSION})
  set(CMAKE_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/mxm.pc.in ${CMAKE_CURRENT_BINARY_DIR}/mxm.pc @ONLY)"
  COMPONENT libmxm-dev)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/mxm.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT libmxm-dev)

if(NOT WIN32)
  # Compressed, as Debian keeps man pages.
  set(mxm_man ${CMAKE_BINARY_DIR}/man/mxm.3.gz)
  add_custom_command(OUTPUT ${mxm_man}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/man/mxm.3 > ${mxm_man}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/mxm.3 VERBATIM)
  add_custom_target(mxm_man_page ALL DEPENDS ${mxm_man})
  install(FILES ${mxm_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT libmxm-dev)
endif()
