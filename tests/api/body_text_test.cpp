/*
 * Runs tables of raw body bytes and a content type through decode_body_text and compares the
 * result with exact UTF-8 bytes. Each test hands its rows to one shared helper, so a test is
 * little more than its table. The tables settle how an encoding is picked (byte order mark, then
 * charset parameter, then UTF-8) and how many replacement characters, U+FFFD or EF BF BD, a broken
 * input gives. The rows share no state, so their order does not matter.
 */
#include "api/text/body_text.h"

#include <gtest/gtest.h>

namespace zanfer::api {
namespace {

// The fields are views over string literals. A view made from a plain literal ends at the first
// zero byte, so bodies holding one need an explicit length: "a\0\x42\x30" without its 4 would
// shrink to "a".
struct Case {
    std::string_view name;
    std::string_view body;
    std::string_view content_type;
    std::string_view expected;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports every bad row, and the
// streamed name tells which row it was.
void expect_decodes(std::initializer_list<Case> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(decode_body_text(c.body, c.content_type), c.expected) << c.name;
    }
}

// A sequence that starts well and is cut short costs one replacement: E3 81 gives one. Bytes that
// can never fit together cost one each: A0 may not follow ED, so ED A0 80 gives three. Literals
// such as "a\xFF" "b" are split because a hex escape would otherwise take the b as another digit.
TEST(BodyText, ReadsUtf8AndReplacesBrokenSequences) {
    expect_decodes({
        {"empty", "", "text/plain", ""},
        {"no content type", "h\xC3\xA9llo", "", "h\xC3\xA9llo"},
        {"named", "\xE3\x81\x82", "application/json; charset=utf-8", "\xE3\x81\x82"},
        {"four-byte", "\xF0\x9F\x98\x80", "", "\xF0\x9F\x98\x80"},
        {"stray byte",
         "a\xFF"
         "b",
         "",
         "a\xEF\xBF\xBD"
         "b"},
        {"cut at end", "a\xE3\x81", "", "a\xEF\xBF\xBD"},
        {"cut before ascii",
         "\xE3\x81"
         "a",
         "",
         "\xEF\xBF\xBD"
         "a"},
        {"overlong", "\xC0\xAF", "", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", "", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    });
}

// The pair row reads 3D D8 00 DE as the units D83D and DE00, which join to 0x10000 + (0x3D << 10)
// + 0x200 = U+1F600. A lone surrogate costs one replacement and leaves the next unit intact, so
// the "a" after it survives. A lead followed by a single odd byte gives one replacement for both,
// not two.
TEST(BodyText, ReadsUtf16WithLoneSurrogatesAndOddLength) {
    expect_decodes({
        {"le", std::string_view("a\0\x42\x30", 4), "text/plain; charset=utf-16le", "a\xE3\x81\x82"},
        {"utf-16 means le", std::string_view("a\0", 2), "text/plain; charset=utf-16", "a"},
        {"be", std::string_view("\0a\x30\x42", 4), "text/plain; charset=UTF-16BE", "a\xE3\x81\x82"},
        {"pair", std::string_view("\x3D\xD8\x00\xDE", 4), "text/plain; charset=utf-16le", "\xF0\x9F\x98\x80"},
        {"odd length", std::string_view("a\0b", 3), "text/plain; charset=utf-16le", "a\xEF\xBF\xBD"},
        {"lone lead",
         std::string_view("\x3D\xD8"
                          "a\0",
                          4),
         "text/plain; charset=utf-16le",
         "\xEF\xBF\xBD"
         "a"},
        {"lone trail",
         std::string_view("\x00\xDC"
                          "a\0",
                          4),
         "text/plain; charset=utf-16le",
         "\xEF\xBF\xBD"
         "a"},
        {"lead at end", "\x3D\xD8", "text/plain; charset=utf-16le", "\xEF\xBF\xBD"},
        {"lead and odd byte", "\x3D\xD8\x41", "text/plain; charset=utf-16le", "\xEF\xBF\xBD"},
    });
}

// The first row declares shift_jis but starts with EF BB BF, so it must be read as UTF-8. The same
// three bytes after an "a" are ordinary text and stay in the output.
TEST(BodyText, ByteOrderMarkWinsOverCharsetAndIsRemoved) {
    expect_decodes({
        {"utf-8 bom", "\xEF\xBB\xBF\xE3\x81\x82", "text/plain; charset=shift_jis", "\xE3\x81\x82"},
        {"utf-16le bom", "\xFF\xFE\x42\x30", "text/plain; charset=utf-8", "\xE3\x81\x82"},
        {"utf-16be bom", "\xFE\xFF\x30\x42", "", "\xE3\x81\x82"},
        {"bom only", "\xEF\xBB\xBF", "", ""},
        {"bom not at start", "a\xEF\xBB\xBF", "", "a\xEF\xBB\xBF"},
    });
}

// The boundary row hides ";charset=x" inside quotes, so cutting the header at each semicolon would
// pick the wrong label. In the last row "charset=latin1" stands where the media type belongs and
// is no parameter, so E9 is read as UTF-8 and replaced.
TEST(BodyText, FindsCharsetParameterAndLabel) {
    expect_decodes({
        {"uppercase name, quoted", "\x82\xA0", "text/html; CHARSET=\"Shift_JIS\"", "\xE3\x81\x82"},
        {"spaces inside quotes", "\x82\xA0", "text/html;charset=\" SJIS \"", "\xE3\x81\x82"},
        {"after other parameters", "\xA4\xA2", "multipart/x; boundary=\"a;charset=x\"; charset=euc-jp", "\xE3\x81\x82"},
        {"first one counts", "\xE9", "text/plain; charset=latin1; charset=utf-8", "\xC3\xA9"},
        {"unknown label is utf-8", "\xE3\x81\x82", "text/plain; charset=x-klingon", "\xE3\x81\x82"},
        {"empty label is utf-8", "\xE3\x81\x82", "text/plain; charset=", "\xE3\x81\x82"},
        {"charset without parameters", "\xE9", "charset=latin1", "\xEF\xBF\xBD"},
    });
}

// 81 60 must become U+FF5E, not the wave dash U+301C. Half-width katakana is one byte in
// Shift_JIS, B1 to U+FF71, but needs the prefix 8E in EUC-JP. A lead byte followed by ASCII that
// cannot complete it is replaced alone, and the ASCII character is kept.
TEST(BodyText, DecodesJapaneseLegacyEncodings) {
    expect_decodes({
        {"shift_jis", "\x82\xA0\x8A\xBF", "text/plain; charset=shift_jis", "\xE3\x81\x82\xE6\xBC\xA2"},
        {"sjis label", "\x82\xA0", "text/plain; charset=sjis", "\xE3\x81\x82"},
        {"windows-31j label", "\x82\xA0", "text/plain; charset=windows-31j", "\xE3\x81\x82"},
        {"x-sjis label", "\x82\xA0", "text/plain; charset=x-sjis", "\xE3\x81\x82"},
        {"sjis wave dash is fullwidth tilde", "\x81\x60", "text/plain; charset=sjis", "\xEF\xBD\x9E"},
        {"sjis NEC extension", "\x87\x40", "text/plain; charset=sjis", "\xE2\x91\xA0"},
        {"sjis half-width katakana", "\xB1", "text/plain; charset=sjis", "\xEF\xBD\xB1"},
        {"sjis 0x80", "\x80", "text/plain; charset=sjis", "\xC2\x80"},
        {"sjis lead before ascii", "\x82 ", "text/plain; charset=sjis", "\xEF\xBF\xBD "},
        {"sjis lead at end", "a\x82", "text/plain; charset=sjis", "a\xEF\xBF\xBD"},
        {"euc-jp", "\xA4\xA2\xB4\xC1", "text/plain; charset=euc-jp", "\xE3\x81\x82\xE6\xBC\xA2"},
        {"euc-jp katakana", "\x8E\xB1", "text/plain; charset=EUC-JP", "\xEF\xBD\xB1"},
        {"euc-jp broken pair",
         "\xA4"
         "a",
         "text/plain; charset=euc-jp",
         "\xEF\xBF\xBD"
         "a"},
    });
}

// The meaning of a byte depends on the last escape: after ESC $ B two bytes make one character,
// and ESC ( B returns to ASCII. The pair 24 22 is the EUC-JP pair A4 A2 with the high bits
// cleared.
TEST(BodyText, DecodesIso2022Jp) {
    const std::string_view type = "text/plain; charset=iso-2022-jp";
    // Two escapes with no text between them give a replacement. After an unknown or unfinished
    // escape only the ESC byte is replaced and the rest is read as text, so ESC ( Z x ends as a
    // replacement and "(Zx".
    expect_decodes({
        {"kanji run", "a\x1B$B\x24\x22\x34\x41\x1B(Bb", type,
         "a\xE3\x81\x82\xE6\xBC\xA2"
         "b"},
        {"wave dash", "\x1B$B\x21\x41\x1B(B", type, "\xEF\xBD\x9E"},
        {"roman", "\x1B(J\\~\x1B(B", type, "\xC2\xA5\xE2\x80\xBE"},
        {"katakana", "\x1B(I\x31\x1B(B", type, "\xEF\xBD\xB1"},
        {"two switches in a row", "\x1B$B\x1B(Ba", type,
         "\xEF\xBF\xBD"
         "a"},
        {"unknown escape", "\x1B(Zx", type, "\xEF\xBF\xBD(Zx"},
        {"escape at end", "a\x1B", type, "a\xEF\xBF\xBD"},
        {"half escape at end", "a\x1B(", type, "a\xEF\xBF\xBD("},
        {"pair cut at end", "\x1B$B\x24", type, "\xEF\xBF\xBD"},
        {"shift out", "\x0E", type, "\xEF\xBF\xBD"},
        {"eight-bit byte", "\xA4\xA2", type, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    });
}

// The latin1 and ascii labels also mean windows-1252, which shows in 93 and 94 becoming curly
// quotes. The five bytes that code page leaves undefined map to the control of the same number, 81
// to U+0081.
TEST(BodyText, DecodesWindows1252AndItsAliases) {
    expect_decodes({
        {"euro", "\x80", "text/plain; charset=windows-1252", "\xE2\x82\xAC"},
        {"latin1 label", "caf\xE9", "text/plain; charset=latin1", "caf\xC3\xA9"},
        {"iso-8859-1 label", "\xE9", "text/plain; charset=ISO-8859-1", "\xC3\xA9"},
        {"us-ascii label", "\xE9", "text/plain; charset=us-ascii", "\xC3\xA9"},
        {"ascii label", "\x93q\x94", "text/plain; charset=ascii", "\xE2\x80\x9Cq\xE2\x80\x9D"},
        {"undefined bytes are C1 controls", "\x81\x8D\x8F\x90\x9D", "text/plain; charset=cp1252",
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
    });
}

// For iso-2022-kr the whole body, here four bytes, collapses into a single replacement, while an
// empty body stays empty. x-user-defined moves the upper half into the private use area, 80 to
// U+F780.
TEST(BodyText, DecodesOtherWebEncodings) {
    expect_decodes({
        {"iso-8859-2", "\xB1", "text/plain; charset=latin2", "\xC4\x85"},
        {"koi8-u", "\xAE", "text/plain; charset=koi8-u", "\xD1\x9E"},
        {"gbk", "\xC4\xE3", "text/plain; charset=gb2312", "\xE4\xBD\xA0"},
        {"big5", "\xA4\xA4", "text/plain; charset=big5", "\xE4\xB8\xAD"},
        {"euc-kr", "\xB0\xA1", "text/plain; charset=euc-kr", "\xEA\xB0\x80"},
        {"x-user-defined", "a\x80", "text/plain; charset=x-user-defined", "a\xEF\x9E\x80"},
        {"replacement", "\x1B$)C", "text/plain; charset=iso-2022-kr", "\xEF\xBF\xBD"},
        {"replacement of nothing", "", "text/plain; charset=iso-2022-kr", ""},
    });
}

}  // namespace
}  // namespace zanfer::api
