# vx_embed_resources(OUTPUT <file.cpp> SYMBOL <name> FILES <files...>)
#
# Writes a source file that holds the given files as the program's named
# resources (platform/RenderEffect.h): a table "const RenderResourceEntry
# <name>[]" and its length "const uint32_t <name>Count", each entry named
# after its file without the extension ("IDI_WORLD_FX" for IDI_WORLD_FX.fx).
# The file is written again whenever one of the files changes.
function(vx_embed_resources)
  cmake_parse_arguments(A "" "OUTPUT;SYMBOL" "FILES" ${ARGN})
  string(REPLACE ";" "|" files "${A_FILES}")
  add_custom_command(
    OUTPUT ${A_OUTPUT}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${A_OUTPUT}" "-DSYMBOL=${A_SYMBOL}" "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/VxEmbedScript.cmake
    DEPENDS ${A_FILES} ${PROJECT_SOURCE_DIR}/cmake/VxEmbedScript.cmake
    COMMENT "Embedding ${A_SYMBOL}"
    VERBATIM)
endfunction()
