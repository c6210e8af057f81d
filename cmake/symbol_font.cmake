# The symbols the window's own texts use ("⬆", "📄", "📁", "📋", "📷", "🔄", "🔒", "💬", "💾", "⚙", "✓", "✗", "•", "⏎"), cut
# out of Debian's Symbola at build time and built into the executable, so they draw even on a system without them.
#
#   zanfer_embed_symbol_font(target)
#
# gives `target` the header "embedded/zanfer_symbol_font.h" with the subset's bytes.
include(${CMAKE_CURRENT_LIST_DIR}/embed.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fonttools.cmake)

set(ZANFER_SYMBOL_CODEPOINTS "U+2B06,U+1F4C4,U+1F4C1,U+1F4CB,U+1F4F7,U+1F504,U+1F512,U+1F4AC,U+1F4BE,U+2699,U+2713,U+2717,U+2022,U+23CE")

find_file(ZANFER_SYMBOLA_FONT NAMES Symbola_hint.ttf Symbola.ttf
    PATHS /usr/share/fonts/truetype/ancient-scripts /usr/share/fonts/truetype/symbola /usr/share/fonts/TTF
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    DOC "Symbola font (Debian's fonts-symbola), the source of the embedded symbol subset")
if(NOT ZANFER_SYMBOLA_FONT)
    message(FATAL_ERROR "Symbola font not found: run scripts/setup (fonts-symbola)")
endif()

function(zanfer_embed_symbol_font target)
    set(subset "${CMAKE_CURRENT_BINARY_DIR}/symbols.ttf")
    # Outlines only: the window's rasterizer uses neither hinting nor layout tables.
    add_custom_command(
        OUTPUT "${subset}"
        COMMAND ${ZANFER_FONTTOOLS_PYTHON} -m fontTools.subset "${ZANFER_SYMBOLA_FONT}"
            "--unicodes=${ZANFER_SYMBOL_CODEPOINTS}" "--output-file=${subset}"
            --no-hinting --layout-features= --name-IDs=* --notdef-outline
        DEPENDS "${ZANFER_SYMBOLA_FONT}"
        COMMENT "Subsetting the symbol font"
        VERBATIM)
    zanfer_embed_file(${target} "${subset}" zanfer_symbol_font)
endfunction()
