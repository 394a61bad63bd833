# The converter's tests run the built program as a child process on the headless backend.
if(TARGET test_app AND TARGET ortxt)
  add_dependencies(test_app ortxt)
  target_compile_definitions(test_app PRIVATE ORTXT_PROGRAM="$<TARGET_FILE:ortxt>")
endif()
# The converter's own recordings, rendered into the data folder by the voice build (which is
# configured after the tests, so the target is named before it exists).
if(TARGET test_app AND EXISTS ${CMAKE_SOURCE_DIR}/voices/recordings.cmake)
  add_dependencies(test_app recordings)
  target_compile_definitions(test_app PRIVATE
    ORTXT_RECORDINGS="${CMAKE_BINARY_DIR}/voices/data/ortxt")
endif()
# File names at the host's limits are also given to `oralis convert`, which takes any length.
if(TARGET test_app AND TARGET oralis)
  add_dependencies(test_app oralis)
  target_compile_definitions(test_app PRIVATE ORALIS_TOOL_PROGRAM="$<TARGET_FILE:oralis>")
endif()
