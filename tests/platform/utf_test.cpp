/*
 * Checks the conversions between UTF-8 and UTF-16 against hand-written tables and against each
 * other. The tables pair broken input with the exact text expected, and one loop takes each scalar
 * value from UTF-8 to UTF-16 units and back. The UTF-16 decoder writes into a string the test
 * owns, takes one unit at a time and has to be finished before that string is compared.
 */
#include "platform/text/utf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zanfer::platform {
namespace {

// A std::string, so that the tables can join it to literals with +.
const std::string FFFD(REPLACEMENT_UTF8);

TEST(Utf8, EachMaximalSubpartOfABrokenSequenceBecomesOneReplacement) {
    const struct {
        std::string bytes;
        std::string decoded;
    } cases[] = {
        {"", ""},
        {"ascii \x7F", "ascii \x7F"},
        {"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
         "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"},
        // The Unicode standard's own example: a lead with its first continuations, then bytes that start nothing.
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + FFFD + FFFD + FFFD + "b" + FFFD + "c" + FFFD + FFFD + "d"},
        {"\xC0\x80", FFFD + FFFD},                        // overlong: C0 and C1 lead nothing
        {"\xE0\x80\x80", FFFD + FFFD + FFFD},             // overlong after E0
        {"\xF0\x8F\xBF\xBF", FFFD + FFFD + FFFD + FFFD},  // overlong after F0
        {"\xED\xA0\x80", FFFD + FFFD + FFFD},             // a surrogate
        {"\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},  // past U+10FFFF
        {"\xF5\x80", FFFD + FFFD},
        {"\xFF", FFFD},
        {"\xE3\x81", FFFD},            // cut off by the end
        {"\xE3\x81\x61", FFFD + "a"},  // cut off by a byte that starts afresh
        {"\xF0\x9F\x98", FFFD},
        {"\xF0\x9F\x98\x80\x80", "\xF0\x9F\x98\x80" + FFFD},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_utf8(c.bytes), c.decoded) << c.bytes;
        // A broken sequence turns into EF BF BD, so the decoded text equals the input just when
        // the input was well formed.
        const bool valid = c.decoded == c.bytes;
        EXPECT_EQ(is_valid_utf8(c.bytes), valid) << c.bytes;
        EXPECT_EQ(utf8_code_points(c.bytes).has_value(), valid) << c.bytes;
    }
}

TEST(Utf8, EveryScalarValueRoundTripsThroughBothForms) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are no scalar values: append_utf8 writes a replacement for them, which could
        // not round-trip.
        if (is_surrogate(c)) {
            continue;
        }
        std::string utf8;
        append_utf8(utf8, c);
        // The length changes at these limits: U+07FF takes two bytes, U+0800 three and U+10000
        // four.
        const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        const CodePoint read = first_code_point(utf8);
        // A number, so that a failure names the code point.
        const auto value = static_cast<unsigned long>(c);
        ASSERT_TRUE(read.well_formed && read.value == c && read.length == length && utf8.size() == length) << value;

        const auto units = utf8_to_utf16_units<std::u16string>(utf8);
        // From U+10000 on, a value needs a surrogate pair.
        ASSERT_EQ(units.size(), c < 0x10000 ? 1U : 2U) << value;
        std::string back;
        Utf16Decoder decoder(back);
        for (const char16_t unit : units) {
            decoder.put(unit);
        }
        ASSERT_FALSE(decoder.finish()) << value;
        ASSERT_EQ(back, utf8) << value;
    }
}

TEST(Utf8, WhatIsNoScalarValueIsWrittenAsReplacement) {
    // Both ends of the surrogate range, the first value past U+10FFFF and the largest a char32_t
    // holds.
    for (const char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        std::string utf8;
        append_utf8(utf8, c);
        EXPECT_EQ(utf8, FFFD) << static_cast<unsigned long>(c);
        std::u16string utf16;
        append_utf16(utf16, c);
        EXPECT_EQ(utf16, u"\uFFFD") << static_cast<unsigned long>(c);
    }
    // After E0 only A0 to BF may follow, so E0 and 80 are replaced separately. The b is spelled
    // \x62 because a plain b would be read as another hex digit of \x80.
    EXPECT_EQ(utf8_to_utf16_units<std::u16string>("a\xE0\x80\x62\xF0\x9F\x98\x80"), u"a\uFFFD\uFFFDb\U0001F600");
}

TEST(Utf16, ASurrogateWithoutItsPartnerBecomesOneReplacement) {
    const struct {
        std::u16string units;
        std::string utf8;
        bool waiting_at_end;
    } cases[] = {
        {u"a\U0001F600", "a\xF0\x9F\x98\x80", false},
        {{char16_t{0xD83D}}, FFFD, true},
        {{char16_t{0xD83D}, u'a'}, FFFD + "a", false},
        {{char16_t{0xDE00}, u'a'}, FFFD + "a", false},
        {{char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}}, FFFD + "\xF0\x9F\x98\x80", false},
        {{char16_t{0xDE00}, char16_t{0xD83D}}, FFFD + FFFD, true},
    };
    for (const auto& c : cases) {
        std::string out;
        Utf16Decoder decoder(out);
        for (const char16_t unit : c.units) {
            decoder.put(unit);
        }
        // A high surrogate at the end is replaced only once finish() tells that no partner will
        // come, so this goes before the look at out.
        EXPECT_EQ(decoder.finish(), c.waiting_at_end) << c.utf8;
        EXPECT_EQ(out, c.utf8);
        EXPECT_EQ(decoder.replaced(), c.utf8.find(FFFD) != std::string::npos) << c.utf8;
    }
}

}  // namespace
}  // namespace zanfer::platform
