#include "gui/fonts/bidi_text.h"

#include <fribidi.h>

#include <functional>
#include <unordered_map>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/text/utf.h"

namespace zanfer::gui {
namespace {

// Characters that steer the algorithm and show nothing: ImGui would draw each as a missing-glyph box. FriBidi's
// Arabic ligatures leave U+FEFF where the second letter of a pair was.
bool invisible_control(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF;
}

// Right-to-left scripts (Hebrew, Arabic, Syriac, Thaana, N'Ko and their neighbours, their presentation forms, the
// historic ones above U+FFFF) and the directional controls: the characters that make a text's visual order differ
// from its stored one. U+061C and U+FEFF lie inside these blocks.
bool changes_order(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

std::u32string decode(std::string_view utf8) {
    std::u32string text;
    text.reserve(utf8.size());
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end) {
        unsigned int c = 0;
        // ImGui's own decoding, so malformed bytes become the U+FFFD that ImGui would draw for them.
        at += ImTextCharFromUtf8(&c, at, end);
        text.push_back(static_cast<char32_t>(c));
    }
    return text;
}

void append_all_utf8(std::string& out, std::u32string_view text) {
    for (const char32_t c : text) {
        platform::append_utf8(out, c);
    }
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Remembered results, emptied when it grows past a screenful many times over: a frame's labels come back in.
constexpr std::size_t CACHE_LIMIT = 8192;

std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>& cache() {
    static std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> remembered;
    return remembered;
}

}  // namespace

std::u32string visual_line(std::u32string_view logical) {
    const auto length = static_cast<FriBidiStrIndex>(logical.size());
    if (length == 0) {
        return {};
    }
    std::vector<FriBidiChar> text(logical.begin(), logical.end());
    std::vector<FriBidiCharType> types(logical.size());
    std::vector<FriBidiBracketType> brackets(logical.size());
    std::vector<FriBidiLevel> levels(logical.size());
    std::vector<FriBidiArabicProp> joining(logical.size());

    fribidi_get_bidi_types(text.data(), length, types.data());
    fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;  // from the first strong character, else left to right
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0) {
        return std::u32string(logical);  // out of memory: drawn as stored
    }
    fribidi_get_joining_types(text.data(), length, joining.data());
    fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
    const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_shape(flags, levels.data(), length, joining.data(), text.data());
    if (fribidi_reorder_line(flags, types.data(), length, 0, direction, levels.data(), text.data(), nullptr) == 0) {
        return std::u32string(logical);
    }

    std::u32string visual;
    visual.reserve(text.size());
    for (const FriBidiChar c : text) {
        if (!invisible_control(static_cast<char32_t>(c))) {
            visual.push_back(static_cast<char32_t>(c));
        }
    }
    return visual;
}

bool needs_visual_order(std::string_view utf8) {
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end) {
        // Every character that changes the order is at least two bytes long.
        if (static_cast<unsigned char>(*at) < 0x80) {
            ++at;
            continue;
        }
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        if (changes_order(static_cast<char32_t>(c))) {
            return true;
        }
    }
    return false;
}

std::string visual_text(std::string_view utf8) {
    if (!needs_visual_order(utf8)) {
        return std::string(utf8);
    }
    std::string visual;
    visual.reserve(utf8.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t line_end = utf8.find('\n', start);
        const std::string_view line =
            utf8.substr(start, line_end == std::string_view::npos ? line_end : line_end - start);
        append_all_utf8(visual, visual_line(decode(line)));
        if (line_end == std::string_view::npos) {
            break;
        }
        visual += '\n';
        start = line_end + 1;
    }
    return visual;
}

std::string_view visual_label(std::string_view utf8) {
    if (!needs_visual_order(utf8)) {
        return utf8;
    }
    auto& remembered = cache();
    if (const auto found = remembered.find(utf8); found != remembered.end()) {
        return found->second;
    }
    if (remembered.size() >= CACHE_LIMIT) {
        remembered.clear();
    }
    return remembered.emplace(std::string(utf8), visual_text(utf8)).first->second;
}

std::string bidi_isolate(std::string_view utf8) {
    std::string isolated = "\xE2\x81\xA8";  // U+2068 FIRST STRONG ISOLATE
    isolated += utf8;
    isolated += "\xE2\x81\xA9";  // U+2069 POP DIRECTIONAL ISOLATE
    return isolated;
}

}  // namespace zanfer::gui
