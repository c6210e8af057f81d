// Labels put into visual order for drawing, from any text (a file name, a comment, the service's message):
// the result has the same lines, and is well-formed UTF-8 when anything was reordered. Each line comes out as a
// reordering of its characters, where only a character with a mirror image may become its mirror, Arabic letters may
// become presentation forms (two of them one ligature) and the invisible directional controls are gone; a line that
// needs no reordering comes out as it is. The text's embeddings, overrides and isolates change nothing of how it
// reads, and a name set into a sentence as an isolate leaves the sentence's words in place.
#include "fuzz/fuzz_check.h"
#include "fuzz/well_formed_utf8.h"
#include "gui/fonts/bidi_text.h"
#include "platform/text/utf.h"

#include <fribidi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char32_t CODE_POINTS = 0x110000;

// The embeddings, overrides and isolates a text may carry.
bool is_direction_control(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// The program's marks of an isolate (bidi_isolate).
bool is_isolate_mark(char32_t c) { return c == 0xFDD0 || c == 0xFDD1; }

bool is_invisible_control(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || is_direction_control(c) || c == 0xFEFF || is_isolate_mark(c);
}

// The Arabic blocks and their presentation forms.
bool is_arabic(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
}

// The characters that have a mirror image or are one, after the library's own table.
bool has_mirror(char32_t c) {
    static const std::vector<bool> table = [] {
        std::vector<bool> marks(CODE_POINTS);
        for (char32_t code = 0; code < CODE_POINTS; ++code) {
            FriBidiChar mirror = 0;
            if (fribidi_get_mirror_char(code, &mirror) != 0) {
                marks[code] = true;
                if (mirror < CODE_POINTS) {
                    marks[mirror] = true;
                }
            }
        }
        return marks;
    }();
    return table[c];
}

// What a reordering keeps: the other characters themselves, sorted, and how many of each kind there are.
struct Kept {
    std::u32string others;
    std::size_t mirrored = 0;
    std::size_t arabic = 0;
    std::size_t invisible = 0;
};

Kept kept_of(std::u32string_view line) {
    Kept kept;
    for (const char32_t c : line) {
        if (is_invisible_control(c)) {
            ++kept.invisible;
        } else if (is_arabic(c)) {
            ++kept.arabic;
        } else if (has_mirror(c)) {
            ++kept.mirrored;
        } else {
            kept.others += c;
        }
    }
    std::sort(kept.others.begin(), kept.others.end());
    return kept;
}

void check_line(std::string_view utf8) {
    const auto logical = zanfer::platform::utf8_code_points(utf8);
    if (!logical) {
        return;
    }
    const std::u32string visual = zanfer::gui::visual_line(*logical);
    const Kept before = kept_of(*logical);
    const Kept after = kept_of(visual);
    FUZZ_CHECK(after.invisible == 0, utf8);
    FUZZ_CHECK(after.others == before.others, utf8);
    FUZZ_CHECK(after.mirrored == before.mirrored, utf8);
    FUZZ_CHECK(after.arabic <= before.arabic && 2 * after.arabic >= before.arabic, utf8);
    if (!zanfer::gui::needs_visual_order(utf8)) {
        FUZZ_CHECK(visual == *logical, utf8);
    }
    // The text's own controls count for nothing: it reads as it would without them.
    std::u32string cleaned = *logical;
    std::erase_if(cleaned, is_direction_control);
    FUZZ_CHECK(zanfer::gui::visual_line(cleaned) == visual, utf8);
    // Set into a sentence by bidi_isolate, a name's controls cannot reach past its isolate: the sentence's words
    // around it stay where they are.
    const auto isolated = zanfer::platform::utf8_code_points("ab " + zanfer::gui::bidi_isolate(utf8) + " cd");
    if (isolated) {
        const std::u32string sentence = zanfer::gui::visual_line(*isolated);
        FUZZ_CHECK(sentence.starts_with(U"ab ") && sentence.ends_with(U" cd"), utf8);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string visual = zanfer::gui::visual_text(text);
    if (zanfer::gui::needs_visual_order(text)) {
        // Decoded and encoded again, the bytes that were no character among them.
        FUZZ_CHECK(zanfer::fuzz::is_well_formed_utf8(visual), text);
    } else {
        FUZZ_CHECK(visual == text, text);
    }
    FUZZ_CHECK(std::count(visual.begin(), visual.end(), '\n') == std::count(text.begin(), text.end(), '\n'), text);
    // Once ordered, once remembered.
    FUZZ_CHECK(zanfer::gui::visual_label(text) == visual, text);
    FUZZ_CHECK(zanfer::gui::visual_label(text) == visual, text);

    std::string_view rest = text;
    while (true) {
        const std::size_t line_end = rest.find('\n');
        check_line(rest.substr(0, line_end));
        if (line_end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(line_end + 1);
    }
    return 0;
}
