#include "platform/process/web_url.h"

#include "platform/text/utf.h"

#include <algorithm>
#include <array>

namespace zanfer::platform {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(a) == lower(b);
           });
}

// Controls, Unicode's blanks, and the characters that draw as nothing or turn the text around them.
bool is_hidden_in_url(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    constexpr auto HIDDEN = std::to_array<Range>({
        {0x0000, 0x0020},    // C0 controls and the space
        {0x007F, 0x00A0},    // DEL, C1 controls and the no-break space
        {0x00AD, 0x00AD},    // soft hyphen
        {0x061C, 0x061C},    // Arabic letter mark
        {0x115F, 0x1160},    // Hangul fillers
        {0x1680, 0x1680},    // Ogham space mark
        {0x180E, 0x180E},    // Mongolian vowel separator
        {0x2000, 0x200F},    // spaces, zero-width space, joiners, left-to-right and right-to-left marks
        {0x2028, 0x202F},    // line and paragraph separators, embeddings and overrides, narrow no-break space
        {0x205F, 0x206F},    // medium mathematical space, word joiner, invisible operators, isolates
        {0x3000, 0x3000},    // ideographic space
        {0x3164, 0x3164},    // Hangul filler
        {0xFEFF, 0xFEFF},    // byte-order mark
        {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
        {0xFFF9, 0xFFFB},    // interlinear annotation marks
        {0xE0000, 0xE007F},  // tags
    });
    return std::any_of(HIDDEN.begin(), HIDDEN.end(),
                       [c](const Range& range) { return c >= range.first && c <= range.last; });
}

}  // namespace

bool is_web_url(std::string_view url) {
    if (url.size() > MAX_WEB_URL_LENGTH) {
        return false;
    }
    std::string_view rest;
    if (starts_with_ignoring_case(url, "https://")) {
        rest = url.substr(8);
    } else if (starts_with_ignoring_case(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    // A host first: "https:///x" and "https://?x" name none.
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
        return false;
    }
    while (!rest.empty()) {
        const CodePoint code_point = first_code_point(rest);
        if (!code_point.well_formed || is_hidden_in_url(code_point.value)) {
            return false;
        }
        rest.remove_prefix(code_point.length);
    }
    return true;
}

}  // namespace zanfer::platform
