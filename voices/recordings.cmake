# The program's recordings and its ORALIS.INI, rendered by build_recordings into the data folder
# of the build, again only when the builder or a source changes. Each folder of voices/recordings/
# becomes the folder of the same name in the data folder.
add_executable(build_recordings ${CMAKE_CURRENT_SOURCE_DIR}/build_recordings.cpp)
target_link_libraries(build_recordings PRIVATE voice_analysis)

set(ORALIS_DATA_DIR ${CMAKE_BINARY_DIR}/voices/data CACHE INTERNAL "")
set(recording_stamps)
foreach(folder letras ortxt)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/recordings/${folder}/*.txt)
  set(stamp ${ORALIS_DATA_DIR}/${folder}/.rendered)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND build_recordings render ${ORALIS_DATA_DIR}/${folder} ${sources}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS build_recordings ${sources}
    COMMENT "Rendering the recordings of ${folder}/ with espeak-ng")
  list(APPEND recording_stamps ${stamp})
endforeach()
add_custom_command(
  OUTPUT ${ORALIS_DATA_DIR}/ORALIS.INI
  COMMAND build_recordings ini ${CMAKE_CURRENT_SOURCE_DIR}/ORALIS.INI.in
          ${ORALIS_DATA_DIR}/ORALIS.INI ${ORALIS_DATA_DIR}
  DEPENDS build_recordings ${CMAKE_CURRENT_SOURCE_DIR}/ORALIS.INI.in
  COMMENT "Writing ORALIS.INI for the data folder")
add_custom_target(recordings ALL DEPENDS ${recording_stamps} ${ORALIS_DATA_DIR}/ORALIS.INI)
