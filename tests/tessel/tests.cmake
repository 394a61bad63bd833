# The engine's tests load the synthesizer library by its plain name from a folder they choose:
# the real one of the build, a logging stand-in, or the stand-in without one entry point.
if(TARGET test_tessel)
  foreach(kind fake incomplete)
    add_library(tessel_${kind}_mbrola SHARED ${CMAKE_CURRENT_LIST_DIR}/fake/fake_mbrola.cpp)
    set_target_properties(tessel_${kind}_mbrola PROPERTIES
      OUTPUT_NAME mbrola CXX_VISIBILITY_PRESET hidden
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/tessel-${kind})
    add_dependencies(test_tessel tessel_${kind}_mbrola)
  endforeach()
  target_compile_definitions(tessel_incomplete_mbrola PRIVATE FAKE_WITHOUT_SET_PARSER)
  add_dependencies(test_tessel mbrola tessel_data voice_oralis_br1)
  target_compile_definitions(test_tessel PRIVATE
    TESSEL_REAL_LIBRARY_DIR="$<TARGET_FILE_DIR:mbrola>"
    TESSEL_FAKE_LIBRARY_DIR="${CMAKE_BINARY_DIR}/tests/tessel-fake"
    TESSEL_INCOMPLETE_LIBRARY_DIR="${CMAKE_BINARY_DIR}/tests/tessel-incomplete"
    TESSEL_DATA_DIR="${CMAKE_BINARY_DIR}/voices/data/tts"
    TESSEL_VOICE="${CMAKE_BINARY_DIR}/voices/oralis-br1/oralis-br1.vox")
endif()
