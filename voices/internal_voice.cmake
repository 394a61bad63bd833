# The internal synthesizer's default data, in the data folder's difones/: the letter rules and
# word exceptions of voices/internal/, and the unit database ORALIS.IND + ORALIS.DIF that
# build_internal cuts from espeak-ng renderings; again only when the builder or a source changes.
add_executable(build_internal ${CMAKE_CURRENT_SOURCE_DIR}/build_internal.cpp)
target_link_libraries(build_internal PRIVATE voice_analysis)

set(ORALIS_DIFONES_DIR ${CMAKE_BINARY_DIR}/voices/data/difones CACHE INTERNAL "")
set(internal_sources ${CMAKE_CURRENT_SOURCE_DIR}/internal/regras.rgr
                     ${CMAKE_CURRENT_SOURCE_DIR}/internal/portug.exc)
set(internal_outputs ${ORALIS_DIFONES_DIR}/ORALIS.IND ${ORALIS_DIFONES_DIR}/ORALIS.DIF
                     ${ORALIS_DIFONES_DIR}/regras.rgr ${ORALIS_DIFONES_DIR}/portug.exc)
add_custom_command(
  OUTPUT ${ORALIS_DIFONES_DIR}/ORALIS.IND ${ORALIS_DIFONES_DIR}/ORALIS.DIF
  COMMAND build_internal ${ORALIS_DIFONES_DIR} ORALIS
  DEPENDS build_internal
  COMMENT "Cutting the internal synthesizer's units from espeak-ng renderings")
add_custom_command(
  OUTPUT ${ORALIS_DIFONES_DIR}/regras.rgr ${ORALIS_DIFONES_DIR}/portug.exc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORALIS_DIFONES_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${internal_sources} ${ORALIS_DIFONES_DIR}
  DEPENDS ${internal_sources}
  COMMENT "Copying the internal synthesizer's letter rules and word exceptions")
add_custom_target(internal_voice ALL DEPENDS ${internal_outputs})
if(TARGET oralis)
  target_compile_definitions(oralis PRIVATE ORALIS_DIFONES_BUILT_DIR="${ORALIS_DIFONES_DIR}")
endif()

# The sample: a few sentences through oralis say --engine internal, with a settings folder of its
# own (speed 3 of the program's settings) so that it does not wait for the program's ORALIS.INI.
# The sentences need no letter sounds, so the letters folder is the database's own.
set(INTERNAL_SAMPLE_DIR ${CMAKE_BINARY_DIR}/voices/internal-sample CACHE INTERNAL "")
file(WRITE ${INTERNAL_SAMPLE_DIR}/ORALIS.INI
  "[TRADUTOR]\nVELOCIDADE=3\nDIRLETRAS=${ORALIS_DIFONES_DIR}/\nDIRDIFONES=${ORALIS_DIFONES_DIR}/\n"
  "[SINTETIZADOR]\nDIFONES3=ORALIS\nCORTEFON3=300\nSOBRAFON3=450\nINTERPAL3=400\n")
speak_sample(internal ${INTERNAL_SAMPLE_DIR}
  "Bom dia. Este é o sintetizador interno do Oralis, que lê textos em voz alta. Quanto custa um pão quente, com manteiga e café. Custa muito, mas é bom."
  internal_voice ${internal_outputs})
