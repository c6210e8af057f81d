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

// The program's own marks around a name set into a sentence (bidi_isolate): two noncharacters, which Unicode sets
// aside for a program's internal use, made into a first-strong isolate just before the algorithm runs. Isolate
// controls that come with a text are not the program's and are removed first.
constexpr char32_t ISOLATE_OPEN = 0xFDD0;
constexpr char32_t ISOLATE_CLOSE = 0xFDD1;
constexpr char32_t FIRST_STRONG_ISOLATE = 0x2068;
constexpr char32_t POP_DIRECTIONAL_ISOLATE = 0x2069;

// The embeddings, overrides and isolates (U+202A..U+202E, U+2066..U+2069): with them a name decides how it reads,
// "invoice \u202Egnp.exe" showing as "invoice exe.png".
bool direction_control(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// Characters that steer the algorithm and show nothing: ImGui would draw each as a missing-glyph box. FriBidi's
// Arabic ligatures leave U+FEFF where the second letter of a pair was.
bool invisible_control(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || direction_control(c) || c == 0xFEFF || c == ISOLATE_OPEN ||
           c == ISOLATE_CLOSE;
}

// Right-to-left scripts (Hebrew, Arabic, Syriac, Thaana, N'Ko and their neighbours, their presentation forms, the
// historic ones above U+FFFF) and the directional controls: the characters that make a text's visual order differ
// from its stored one. U+061C and U+FEFF lie inside these blocks.
bool changes_order(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || c == 0x200E || c == 0x200F || direction_control(c) ||
           (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
           (c >= 0x1E800 && c <= 0x1EFFF);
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

std::u32string without_invisible(const std::vector<FriBidiChar>& text) {
    std::u32string visible;
    visible.reserve(text.size());
    for (const FriBidiChar c : text) {
        if (!invisible_control(static_cast<char32_t>(c))) {
            visible.push_back(static_cast<char32_t>(c));
        }
    }
    return visible;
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
    // The text's own embeddings, overrides and isolates go before the algorithm sees them; the program's marks
    // become the isolates they stand for.
    std::vector<FriBidiChar> text;
    text.reserve(logical.size());
    for (const char32_t c : logical) {
        if (c == ISOLATE_OPEN || c == ISOLATE_CLOSE) {
            text.push_back(c == ISOLATE_OPEN ? FIRST_STRONG_ISOLATE : POP_DIRECTIONAL_ISOLATE);
        } else if (!direction_control(c)) {
            text.push_back(c);
        }
    }
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    if (length == 0) {
        return {};
    }
    std::vector<FriBidiCharType> types(logical.size());
    std::vector<FriBidiBracketType> brackets(logical.size());
    std::vector<FriBidiLevel> levels(logical.size());
    std::vector<FriBidiArabicProp> joining(logical.size());

    fribidi_get_bidi_types(text.data(), length, types.data());
    fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;  // from the first strong character, else left to right
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0) {
        return without_invisible(text);  // out of memory: drawn as stored
    }
    fribidi_get_joining_types(text.data(), length, joining.data());
    fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
    const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_shape(flags, levels.data(), length, joining.data(), text.data());
    // 0 when out of memory: the line is then left in stored order.
    const FriBidiLevel reordered =
        fribidi_reorder_line(flags, types.data(), length, 0, direction, levels.data(), text.data(), nullptr);
    static_cast<void>(reordered);
    return without_invisible(text);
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
    std::string isolated;
    isolated.reserve(utf8.size() + 6);
    platform::append_utf8(isolated, ISOLATE_OPEN);
    // The name's own controls and marks would reach past the isolate, or close it early.
    std::u32string name = decode(utf8);
    std::erase_if(name, [](char32_t c) { return direction_control(c) || c == ISOLATE_OPEN || c == ISOLATE_CLOSE; });
    append_all_utf8(isolated, name);
    platform::append_utf8(isolated, ISOLATE_CLOSE);
    return isolated;
}

}  // namespace zanfer::gui
