# The recordings' tests read the rendered data folder and run the builder's phoneme check; the
# flows need the whole data folder (the diphone database too) and, once it exists, the converter.
if(TARGET test_voices)
  add_dependencies(test_voices recordings)
  target_compile_definitions(test_voices PRIVATE
    RECORDINGS_BUILDER="$<TARGET_FILE:build_recordings>"
    ORALIS_DATA_DIR="${CMAKE_BINARY_DIR}/voices/data")
  if(TARGET ortxt)
    add_dependencies(test_voices ortxt)
    target_compile_definitions(test_voices PRIVATE ORTXT_PROGRAM="$<TARGET_FILE:ortxt>")
  endif()
  # The diphone database is made in voices/, which CMake reads after the tests; without it in
  # the build the flows cannot start speech and are skipped.
  function(oralis_voices_test_needs)
    if(TARGET internal_voice)
      add_dependencies(test_voices internal_voice)
      target_compile_definitions(test_voices PRIVATE ORALIS_DIPHONE_DATABASE_BUILT)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL oralis_voices_test_needs)
endif()
