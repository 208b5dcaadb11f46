# Run by CPack once it has written the Debian packages (CPACK_POST_BUILD_SCRIPTS): two control
# fields Debian asks of a library's packages that CPack cannot write are set on the finished
# files. A package with a shlibs file activates dpkg's ldconfig trigger instead of the
# maintainer scripts CPack writes to call ldconfig, which Debian's tools reject; the packages
# named in CPACK_BRACKLETON_MULTI_ARCH_SAME are marked co-installable across architectures.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  get_filename_component(file_name ${deb} NAME)
  string(REGEX REPLACE "_.*" "" package ${file_name})
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  set(changed FALSE)
  if(EXISTS ${tree}/DEBIAN/shlibs)
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
    file(WRITE ${tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
    set(changed TRUE)
  endif()
  if(package IN_LIST CPACK_BRACKLETON_MULTI_ARCH_SAME)
    file(READ ${tree}/DEBIAN/control control)
    string(REGEX REPLACE "(\nArchitecture: [^\n]*\n)" "\\1Multi-Arch: same\n" control "\n${control}")
    string(SUBSTRING "${control}" 1 -1 control)
    file(WRITE ${tree}/DEBIAN/control "${control}")
    set(changed TRUE)
  endif()
  if(changed)
    execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${deb} OUTPUT_QUIET
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
