# What a fuzz target's source needs besides itself, for the libFuzzer target and its replayer.
function(oralis_fuzz_source_links target name)
  target_link_libraries(${target} PRIVATE oralis_system)
  target_compile_definitions(${target} PRIVATE ORALIS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(name STREQUAL "fuzz_mbrola")
    target_link_libraries(${target} PRIVATE mbrola mbrola_core)
  endif()
endfunction()
