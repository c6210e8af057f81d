#include "platform/font_lookup.h"

namespace zanfer::platform {

// The Japanese fonts Windows installs, best first; the first face of each collection is the Japanese one.
std::vector<FontFace> japanese_font_candidates() {
    return {
        {std::filesystem::path(L"C:\\Windows\\Fonts\\YuGothR.ttc"), 0},
        {std::filesystem::path(L"C:\\Windows\\Fonts\\YuGothM.ttc"), 0},
        {std::filesystem::path(L"C:\\Windows\\Fonts\\meiryo.ttc"), 0},
        {std::filesystem::path(L"C:\\Windows\\Fonts\\msgothic.ttc"), 0},
    };
}

// No per-character lookup: the window's own fonts and the Japanese one above are what it draws with.
std::vector<std::optional<FontFace>> fonts_for_characters(std::span<const char32_t> characters) {
    return std::vector<std::optional<FontFace>>(characters.size());
}

}  // namespace zanfer::platform
