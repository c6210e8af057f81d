# Files built into the executable as byte arrays (the window icon, the symbol font).
#
#   zanfer_embed_file(target input symbol)
#
# compiles `input` into `target` and gives it the header "embedded/<symbol>.h", which declares
#   extern const unsigned char <symbol>[];
#   extern const std::size_t <symbol>_size;
# The array is regenerated whenever `input` changes.
set(ZANFER_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake")

function(zanfer_embed_file target input symbol)
    if(NOT IS_ABSOLUTE "${input}")
        set(input "${CMAKE_CURRENT_SOURCE_DIR}/${input}")
    endif()
    set(dir "${CMAKE_BINARY_DIR}/generated")
    set(header "${dir}/embedded/${symbol}.h")
    set(source "${dir}/embedded/${symbol}.cpp")
    # The header does not depend on the bytes, so it is written once at configure time.
    file(CONFIGURE OUTPUT "${header}" CONTENT
"// Generated from ${input}: do not edit.
#pragma once

#include <cstddef>

extern const unsigned char ${symbol}[];
extern const std::size_t ${symbol}_size;
")
    add_custom_command(
        OUTPUT "${source}"
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${source} -DSYMBOL=${symbol} -P ${ZANFER_EMBED_SCRIPT}
        DEPENDS "${input}" "${ZANFER_EMBED_SCRIPT}"
        COMMENT "Embedding ${input}"
        VERBATIM)
    target_sources(${target} PRIVATE "${source}")
    target_include_directories(${target} PUBLIC "${dir}")
endfunction()
