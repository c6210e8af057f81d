/*
 * Works on glyph ranges as first/last pairs, because pairs can be joined, clipped and sorted
 * freely, and turns them back into ImGui's flat, zero-terminated form at the end. Builders gather
 * pairs in whatever order they come and leave overlaps to merged(). The base sets are built on
 * first use and kept in function-local statics, so their spans stay valid; the two larger builders
 * start from ui_ranges().
 */
#include "gui/fonts/font_ranges.h"

#include <algorithm>
#include <utility>

#include "embedded/ui_characters.h"

namespace zanfer::gui {

namespace {

using Range = std::pair<char32_t, char32_t>;

// Stops at the terminating zero or at the last complete pair, whichever comes first, so an empty
// span gives no pairs.
std::vector<Range> pairs_of(std::span<const ImWchar> ranges) {
    std::vector<Range> pairs;
    for (std::size_t i = 0; i + 1 < ranges.size() && ranges[i] != 0; i += 2) {
        pairs.emplace_back(ranges[i], ranges[i + 1]);
    }
    return pairs;
}

// Sorting by first character lets one pass suffice: a pair either overlaps or touches the last
// range, or starts a new one. 0x41-0x41 and 0x42-0x43 become 0x41, 0x43, 0.
std::vector<ImWchar> merged(std::vector<Range> pairs) {
    std::sort(pairs.begin(), pairs.end());
    std::vector<ImWchar> ranges;
    ranges.reserve(pairs.size() * 2 + 1);
    for (const auto& [first, last] : pairs) {
        if (!ranges.empty() && first <= ranges.back() + 1) {
            // A pair may lie inside the range before it: 0x41-0x41 after 0x20-0x7E must leave the
            // end at 0x7E.
            ranges.back() = std::max<ImWchar>(ranges.back(), last);
        } else {
            ranges.push_back(first);
            ranges.push_back(last);
        }
    }
    ranges.push_back(0);
    return ranges;
}

std::vector<ImWchar> build_ui_ranges() {
    std::vector<Range> pairs{{0x0020, 0x007E}};
    for (const char32_t character : UI_CHARACTERS) {
        pairs.emplace_back(character, character);
    }
    return merged(std::move(pairs));
}

std::vector<ImWchar> build_ui_ranges_below_symbols() {
    std::vector<Range> pairs;
    for (const auto& [first, last] : pairs_of(ui_ranges())) {
        if (first <= 0xFFFF) {
            // A range that crosses the limit is cut, not dropped.
            pairs.emplace_back(first, std::min<char32_t>(last, 0xFFFF));
        }
    }
    return merged(std::move(pairs));
}

std::vector<ImWchar> build_body_ranges() {
    std::vector<Range> pairs = pairs_of(ui_ranges());
    // ImGui's Japanese set: ASCII and Latin-1, CJK punctuation, kana, half- and full-width forms, and the
    // 2,999 ideographs of everyday Japanese; rarer ones come in by atlas growth.
    ImFontAtlas scratch;
    const ImWchar* japanese = scratch.GetGlyphRangesJapanese();
    // ImGui returns a bare pointer, so the length has to be counted before a span can be made.
    std::size_t length = 0;
    while (japanese[length] != 0) {
        ++length;
    }
    const std::vector<Range> japanese_pairs = pairs_of({japanese, length + 1});
    pairs.insert(pairs.end(), japanese_pairs.begin(), japanese_pairs.end());
    pairs.emplace_back(0x2000, 0x206F);  // general punctuation: dashes, quotes, bullets, ellipsis
    return merged(std::move(pairs));
}

}  // namespace

std::span<const ImWchar> ui_ranges() {
    static const std::vector<ImWchar> ranges = build_ui_ranges();
    return ranges;
}

std::span<const ImWchar> ui_ranges_below_symbols() {
    static const std::vector<ImWchar> ranges = build_ui_ranges_below_symbols();
    return ranges;
}

// C++ runs this initialization once even when threads race to it; add_common_japanese calls this
// from its own thread.
std::span<const ImWchar> body_ranges() {
    static const std::vector<ImWchar> ranges = build_body_ranges();
    return ranges;
}

std::vector<ImWchar> characters_of(std::span<const ImWchar> ranges) {
    std::vector<ImWchar> characters;
    for (const auto& [first, last] : pairs_of(ranges)) {
        // Counting in char32_t lets a range end at 0xFFFF, where a 16-bit counter would wrap and
        // loop forever.
        for (char32_t character = first; character <= last; ++character) {
            characters.push_back(static_cast<ImWchar>(character));
        }
    }
    return characters;
}

// `extra` may be unsorted, repeat itself or overlap `base`; merged() absorbs all three.
std::vector<ImWchar> ranges_with(std::span<const ImWchar> base, std::span<const char32_t> extra) {
    std::vector<Range> pairs = pairs_of(base);
    pairs.reserve(pairs.size() + extra.size());
    for (const char32_t character : extra) {
        pairs.emplace_back(character, character);
    }
    return merged(std::move(pairs));
}

}  // namespace zanfer::gui
