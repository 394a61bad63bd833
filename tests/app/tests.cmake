# The converter's tests run the built program as a child process on the headless backend.
if(TARGET test_app AND TARGET ortxt)
  add_dependencies(test_app ortxt)
  target_compile_definitions(test_app PRIVATE ORTXT_PROGRAM="$<TARGET_FILE:ortxt>")
endif()
