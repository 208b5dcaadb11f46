# The game as a web page, built with emscripten (tools/release/web_build.sh): the folder web/
# of the build tree holds the page, its icon, brackleton.js and brackleton.wasm, ready for any
# static web server.
set(web_dir ${CMAKE_BINARY_DIR}/web)
set_target_properties(brackleton PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${web_dir})
# What SDL's own JavaScript calls, which emscripten includes only when asked: the audio waits
# for the page's first key, click or touch. A file, since a "$" would not survive the build
# tool's quoting.
set(sdl_javascript ${CMAKE_BINARY_DIR}/sdl_javascript.json)
file(WRITE ${sdl_javascript} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(brackleton PRIVATE
  # The page loads brackleton.js, which fetches brackleton.wasm beside it.
  -sENVIRONMENT=web
  # The pictures are decoded into memory at start-up; let it grow rather than guess its size.
  -sALLOW_MEMORY_GROWTH=1
  # SDL's WebGL renderer.
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${sdl_javascript}
  # The saved files' folder lives in the browser's IndexedDB storage; the page mounts it.
  -lidbfs.js -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency)

add_custom_command(OUTPUT ${web_dir}/index.html ${web_dir}/brackleton.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/index.html ${web_dir}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/icons/brackleton_256.png
    ${web_dir}/brackleton.png
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/index.html ${CMAKE_SOURCE_DIR}/assets/icons/brackleton_256.png
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${web_dir}/index.html ${web_dir}/brackleton.png)

# The page takes the replayer from the library as its users get it, libmxm.a (on the web its
# MXM-only part: no importers), in place of the tree's own replayer libraries.
foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
  get_target_property(libraries music ${property})
  list(TRANSFORM libraries REPLACE "^(modplayer|mxm_library)$" mxm_static)
  set_property(TARGET music PROPERTY ${property} ${libraries})
endforeach()
if(NOT mxm_static IN_LIST libraries)
  message(FATAL_ERROR "music links neither modplayer nor mxm_library: "
    "say here which library the page takes the replayer from")
endif()
