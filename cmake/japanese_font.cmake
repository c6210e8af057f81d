# The window's own texts in Japanese, cut out of Debian's Noto Sans CJK JP at build time and built into the
# executable, so its labels draw on a system without a Japanese font (a Windows without the Japanese language
# features has none). The cut holds printable ASCII and the characters listed in src/gui/fonts/ui_characters.txt
# that the font has; the symbols among them come from the symbol subset (cmake/symbol_font.cmake).
#
#   zanfer_embed_japanese_font(target)
#
# gives `target` the headers "embedded/zanfer_japanese_font.h" with the subset's bytes and
# "embedded/ui_characters.h" with the listed characters as `zanfer::gui::UI_CHARACTERS`.
include(${CMAKE_CURRENT_LIST_DIR}/embed.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fonttools.cmake)

set(ZANFER_UI_CHARACTERS_FILE "${PROJECT_SOURCE_DIR}/src/gui/fonts/ui_characters.txt")

find_file(ZANFER_NOTO_CJK_FONT NAMES NotoSansCJK-Regular.ttc
    PATHS /usr/share/fonts/opentype/noto
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    DOC "Noto Sans CJK collection (Debian's fonts-noto-cjk), the source of the embedded Japanese subset")
if(NOT ZANFER_NOTO_CJK_FONT)
    message(FATAL_ERROR "Noto Sans CJK not found: run scripts/setup (fonts-noto-cjk)")
endif()

function(zanfer_embed_japanese_font target)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZANFER_UI_CHARACTERS_FILE}")
    file(STRINGS "${ZANFER_UI_CHARACTERS_FILE}" lines ENCODING UTF-8)
    set(characters "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^#")
            string(STRIP "${line}" line)
            string(APPEND characters "${line}")
        endif()
    endforeach()

    set(dir "${CMAKE_BINARY_DIR}/generated")
    # Written only when the list changes, so that the cut and the font ranges are made again only then.
    file(CONFIGURE OUTPUT "${dir}/embedded/ui_characters.h" CONTENT
"// Generated from ${ZANFER_UI_CHARACTERS_FILE}: do not edit.
#pragma once

#include <string_view>

namespace zanfer::gui {

// Every non-ASCII character of the window's own texts.
inline constexpr std::u32string_view UI_CHARACTERS = U\"${characters}\";

}  // namespace zanfer::gui
")
    set(text "${CMAKE_CURRENT_BINARY_DIR}/ui_characters.txt")
    file(CONFIGURE OUTPUT "${text}" CONTENT "${characters}")

    set(subset "${CMAKE_CURRENT_BINARY_DIR}/japanese.otf")
    # Face 0 of the collection is the Japanese one. Outlines and metrics only, as for the symbols.
    add_custom_command(
        OUTPUT "${subset}"
        COMMAND ${ZANFER_FONTTOOLS_PYTHON} -m fontTools.subset "${ZANFER_NOTO_CJK_FONT}" --font-number=0
            "--text-file=${text}" --unicodes=U+0020-007E "--output-file=${subset}"
            --no-hinting --layout-features= --name-IDs=* --notdef-outline
        DEPENDS "${ZANFER_NOTO_CJK_FONT}" "${text}"
        COMMENT "Subsetting the Japanese font"
        VERBATIM)
    zanfer_embed_file(${target} "${subset}" zanfer_japanese_font)
endfunction()
