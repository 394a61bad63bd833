# The internal synthesizer's tests read the default data that the build renders.
if(TARGET test_internal_voice)
  add_dependencies(test_internal_voice internal_voice)
  target_compile_definitions(test_internal_voice PRIVATE
    ORALIS_DIFONES_DIR="${CMAKE_BINARY_DIR}/voices/data/difones")
endif()
