# `oralis normalise` and `oralis pho` run as the user runs them, on the data folder of the build.
if(TARGET test_tts AND TARGET oralis)
  add_dependencies(test_tts oralis tessel_data)
  target_compile_definitions(test_tts PRIVATE ORALIS_TOOL_PROGRAM="$<TARGET_FILE:oralis>")
endif()
