// The program's one UTF-8 and UTF-16 codec: every layer reads, checks and writes Unicode text through it, the
// Windows boundary (utf16.h) included, which is why it sits in the lowest layer. Ill-formed input is replaced as
// the Unicode standard recommends and browsers do: each maximal subpart of a broken UTF-8 sequence, and each
// surrogate without its partner, becomes one U+FFFD.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zanfer::platform {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
inline constexpr std::string_view REPLACEMENT_UTF8 = "\xEF\xBF\xBD";

inline constexpr bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
inline constexpr bool is_lead_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline constexpr bool is_trail_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character that starts a text: its code point and length in bytes, or, where the bytes there are no
// well-formed UTF-8, U+FFFD standing for the maximal subpart of the broken sequence (at least one byte).
struct CodePoint {
    char32_t value;
    std::size_t length;
    bool well_formed;
};

// `text` must not be empty.
CodePoint first_code_point(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value; a surrogate or a value past U+10FFFF goes in as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The bytes with each maximal subpart of an ill-formed sequence replaced by U+FFFD; valid UTF-8 is returned as
// it is.
std::string decode_utf8(std::string_view bytes);

// The code points of valid UTF-8; nothing for any other bytes.
std::optional<std::u32string> utf8_code_points(std::string_view text);

// Appends the UTF-16 form of a Unicode scalar value (one unit, or a surrogate pair) to a string of 16-bit units:
// std::u16string, or std::wstring where wchar_t is 16 bits wide; anything else goes in as U+FFFD.
template <typename Units>
void append_utf16(Units& out, char32_t code_point) {
    using Unit = typename Units::value_type;
    static_assert(sizeof(Unit) == 2);
    if (is_surrogate(code_point) || code_point > 0x10FFFF) {
        code_point = REPLACEMENT_CHARACTER;
    }
    if (code_point < 0x10000) {
        out.push_back(static_cast<Unit>(code_point));
        return;
    }
    const char32_t offset = code_point - 0x10000;
    out.push_back(static_cast<Unit>(0xD800 + (offset >> 10U)));
    out.push_back(static_cast<Unit>(0xDC00 + (offset & 0x3FFU)));
}

// UTF-8 as UTF-16 units, each maximal ill-formed subpart as U+FFFD.
template <typename Units>
Units utf8_to_utf16_units(std::string_view text) {
    Units out;
    out.reserve(text.size());
    while (!text.empty()) {
        const CodePoint c = first_code_point(text);
        append_utf16(out, c.value);
        text.remove_prefix(c.length);
    }
    return out;
}

// UTF-16 code units, given one at a time, appended to a string as UTF-8; a surrogate without its partner goes in
// as U+FFFD, and the unit after an unpaired lead surrogate is read on its own.
class Utf16Decoder {
  public:
    explicit Utf16Decoder(std::string& out) : out_(&out) {}

    void put(char16_t unit);

    // The text's end: a lead surrogate still waiting for its partner becomes U+FFFD. True when one did.
    bool finish();

    // Whether a surrogate without its partner has been replaced.
    bool replaced() const { return replaced_; }

  private:
    std::string* out_;
    char16_t lead_ = 0;  // a lead surrogate waiting for its trail, or 0
    bool replaced_ = false;
};

}  // namespace zanfer::platform
