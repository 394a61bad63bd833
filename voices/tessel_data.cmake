# The data folder of the Portuguese engine (tts/ in the program's data folder: the rule,
# exception, abbreviation and prosody files of voices/tts and the voice's diphone list), the
# registry file that names the voice's database, and a sample spoken from text by the engine.
set(TESSEL_DATA_DIR ${CMAKE_BINARY_DIR}/voices/data)
set(tessel_copies)
foreach(file portug.nrl portug.exc portug.abr portug.pro)
  list(APPEND tessel_copies ${CMAKE_CURRENT_SOURCE_DIR}/tts/${file})
endforeach()
list(APPEND tessel_copies ${ORALIS_VOICE_DIR}/portug.dfn)
set(tessel_outputs)
foreach(source ${tessel_copies})
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${TESSEL_DATA_DIR}/tts/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${TESSEL_DATA_DIR}/tts/${name}
    DEPENDS ${source}
    COMMENT "Copying ${name} into the engine's data folder")
  list(APPEND tessel_outputs ${TESSEL_DATA_DIR}/tts/${name})
endforeach()

# The registry file of the data folder: the voice oralis-br1 by the key the engine reads.
function(write_tessel_registry file)
  file(WRITE ${file}
    "; Written by the build: where the voice databases of the Portuguese engine are.\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\oralis-br1]\n"
    "@=\"${ORALIS_VOICE_DIR}/oralis-br1.vox\"\n")
endfunction()
write_tessel_registry(${TESSEL_DATA_DIR}/REGISTRY.TXT)
add_custom_target(tessel_data ALL DEPENDS ${tessel_outputs} voice_oralis_br1)

# The library "mbrola.dll" is also looked for where the build puts it, and oralis pho finds the
# voice's diphone list in the data folder.
target_compile_definitions(oralis_platform PRIVATE ORALIS_BUILD_LIBRARY_DIR="${CMAKE_BINARY_DIR}")
if(TARGET oralis)
  target_compile_definitions(oralis PRIVATE ORALIS_TTS_BUILT_DIR="${TESSEL_DATA_DIR}/tts")
endif()

# The sample: a few sentences through oralis say --engine tessel, with a settings folder of its
# own so that it does not wait for the program's ORALIS.INI.
set(TESSEL_SAMPLE_DIR ${CMAKE_BINARY_DIR}/voices/tessel-sample)
file(WRITE ${TESSEL_SAMPLE_DIR}/ORALIS.INI
  "[ORALIS]\nPGMORALIS=${TESSEL_DATA_DIR}\n"
  "[TESSELTTS]\nDIR=@\\tts\\\nBASE=portug\nMBROLA_DB=oralis-br1\n")
write_tessel_registry(${TESSEL_SAMPLE_DIR}/REGISTRY.TXT)
speak_sample(tessel ${TESSEL_SAMPLE_DIR}
  "Bom dia. O Oralis lê textos em voz alta, com a voz oralis-br1. Quanto custa um pão quente? Custa 35 centavos."
  mbrola tessel_data ${tessel_outputs} ${ORALIS_VOICE_DIR}/oralis-br1.vox)
