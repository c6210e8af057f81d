#include "platform/desktop/font_lookup.h"
#include "platform/desktop/font_matching_fontconfig.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace zanfer::platform {

std::vector<FontFace> japanese_font_candidates() {
    // Debian's Noto Sans CJK collection holds the JP face at index 0 (KR, SC, TC, HK and the Mono faces follow),
    // so the first face is the Japanese one here as on Windows. The others are the Japanese fonts Debian packages
    // (fonts-ipafont-gothic, fonts-ipaexfont-gothic, fonts-takao-gothic, fonts-vlgothic), proportional first.
    return {
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0},
        {"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", 0},
        {"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 0},
        {"/usr/share/fonts/truetype/takao-gothic/TakaoPGothic.ttf", 0},
        {"/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf", 0},
        {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 0},
    };
}

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// The window's rasterizer draws TrueType and CFF outlines only: bitmap fonts, colour emoji and the named
// instances of variable fonts would give empty or wrong glyphs.
bool drawable(FcPattern* font) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) {
        return false;
    }
    // fontconfig's strings are UTF-8 bytes.
    const std::string_view format_name(reinterpret_cast<const char*>(format));  // NOLINT(*-reinterpret-cast)
    if (format_name != "TrueType" && format_name != "CFF") {
        return false;
    }
    FcBool flag = FcFalse;
    if (FcPatternGetBool(font, FC_COLOR, 0, &flag) == FcResultMatch && flag != FcFalse) {
        return false;
    }
    if (FcPatternGetBool(font, FC_VARIABLE, 0, &flag) == FcResultMatch && flag != FcFalse) {
        return false;
    }
    FcBool scalable = FcTrue;
    return FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || scalable != FcFalse;
}

std::optional<FontFace> face_of(FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) {
        index = 0;
    }
    // Above 16 bits fontconfig numbers the named instances of a variable font.
    if (index < 0 || (index >> 16) != 0) {
        return std::nullopt;
    }
    return FontFace{std::filesystem::path(reinterpret_cast<const char*>(file)), index};  // NOLINT(*-reinterpret-cast)
}

}  // namespace

bool font_matching_ready() {
    static const bool ready = [] {
        if (FcInit() == FcFalse) {
            return false;
        }
        // Nothing calls fontconfig after main returns: the window's thread has ended by then, and a screenshot's
        // overlay (on a job's thread in the window) is up only while the window is off the screen, never at its
        // close.
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

std::vector<std::optional<FontFace>> fonts_for_characters(std::span<const char32_t> characters) {
    std::vector<std::optional<FontFace>> faces(characters.size());
    if (characters.empty() || !font_matching_ready()) {
        return faces;
    }
    // One sorted list for all characters: fontconfig's matching is the costly part, so a text with many new
    // characters asks once, not once per character.
    const std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
    for (const char32_t character : characters) {
        FcCharSetAddChar(wanted.get(), static_cast<FcChar32>(character));
    }
    const std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
        FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result));
    if (!fonts) {
        return faces;
    }
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcCharSet* has = nullptr;
        if (!drawable(font) || FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch) {
            continue;
        }
        std::optional<FontFace> face;
        for (std::size_t c = 0; c < characters.size(); ++c) {
            if (faces[c] || FcCharSetHasChar(has, static_cast<FcChar32>(characters[c])) == FcFalse) {
                continue;
            }
            if (!face) {
                face = face_of(font);
                if (!face) {
                    break;
                }
            }
            faces[c] = face;
        }
    }
    return faces;
}

}  // namespace zanfer::platform
