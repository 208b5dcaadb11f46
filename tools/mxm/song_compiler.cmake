# The song source compiler, a library of its own so its tests and the fuzzer can drive it.
set(song_compiler_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(song_compiler STATIC ${song_compiler_dir}/song_source.cpp
  ${song_compiler_dir}/song_commands.cpp ${song_compiler_dir}/sample_recipe.cpp
  ${song_compiler_dir}/wav_reader.cpp)
target_link_libraries(song_compiler PUBLIC modwriter)
# The recipes' values must be the same on every machine: no fused multiply-adds.
set_source_files_properties(${song_compiler_dir}/sample_recipe.cpp TARGET_DIRECTORY song_compiler
  PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
