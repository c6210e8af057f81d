#include "gui/fonts/bidi_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zanfer::gui {
namespace {

std::string code_points(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        char hex[12];
        std::snprintf(hex, sizeof(hex), "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += hex;
    }
    return out;
}

// Stored (logical) order in, drawn (visual, left to right) order out, code point by code point.
TEST(BidiText, VisualLineOrdersShapesAndMirrorsAsTheBidiAlgorithmSays) {
    const struct {
        const char* what;
        std::u32string logical;
        std::u32string visual;
    } cases[] = {
        {"empty", U"", U""},
        {"Latin stays", U"report.pdf", U"report.pdf"},
        {"Japanese stays", U"写真_01.jpg", U"写真_01.jpg"},
        {"a Hebrew word reads right to left", U"\u05E9\u05DC\u05D5\u05DD", U"\u05DD\u05D5\u05DC\u05E9"},
        // The first strong character is Hebrew: the paragraph is right to left, the extension at its left end.
        {"a Hebrew name with an extension", U"\u05E9\u05DC\u05D5\u05DD.txt", U"txt.\u05DD\u05D5\u05DC\u05E9"},
        // The first strong character is Latin: left to right, the Hebrew word and the number after it reversed as
        // one right-to-left run.
        {"Hebrew inside a Latin name", U"report \u05E9\u05DC\u05D5\u05DD 2024.pdf",
         U"report 2024 \u05DD\u05D5\u05DC\u05E9.pdf"},
        {"numbers keep their digit order", U"\u05E9\u05DC\u05D5\u05DD 123", U"123 \u05DD\u05D5\u05DC\u05E9"},
        {"brackets are mirrored in a right-to-left run", U"(\u05E9\u05DC\u05D5\u05DD)", U"(\u05DD\u05D5\u05DC\u05E9)"},
        {"marks follow their base letter", U"\u05E9\u05B8\u05C1\u05DC", U"\u05DC\u05E9\u05B8\u05C1"},
        // seen initial, lam-alef as the final ligature (its second half dropped), meem isolated.
        {"Arabic is joined, lam and alef into one ligature", U"\u0633\u0644\u0627\u0645", U"\uFEE1\uFEFC\uFEB3"},
        {"Arabic letters take initial, medial and final forms", U"\u0645\u0631\u062D\u0628\u0627 123",
         U"123 \uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
        // An isolated name (bidi_isolate's marks) takes its own direction; the sentence around it keeps the
        // direction of its own words.
        {"an isolated Hebrew name in a Japanese question",
         U"\u300C\uFDD0\u05E9\u05DC\u05D5\u05DD\uFDD1\u300D\u3092\u524A\u9664",
         U"\u300C\u05DD\u05D5\u05DC\u05E9\u300D\u3092\u524A\u9664"},
        {"directional marks are dropped", U"\u200Fabc\u200E", U"abc"},
        // A name's own controls go before the algorithm: nothing reverses its letters.
        {"an override cannot make gnp.exe read as exe.png", U"invoice \u202Egnp.exe", U"invoice gnp.exe"},
        {"nor an embedding", U"invoice \u202Bgnp.exe\u202C", U"invoice gnp.exe"},
        {"nor a left-to-right override of Hebrew", U"\u202D\u05E9\u05DC\u202C", U"\u05DC\u05E9"},
        // Its isolate would make the Hebrew letter the first strong text and the line right to left; without it
        // the line reads as its letters do.
        {"a name's own isolates are no isolates", U"\u2067abc.\u2069\u05D0", U"abc.\u05D0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(code_points(visual_line(c.logical)), code_points(c.visual));
    }
}

TEST(BidiText, TextsWithoutRightToLeftCharactersTakeTheFastPath) {
    EXPECT_FALSE(needs_visual_order(""));
    EXPECT_FALSE(needs_visual_order("plain ASCII name (1).txt"));
    EXPECT_FALSE(needs_visual_order("写真_01 コメント ภาษาไทย 한국어"));
    EXPECT_TRUE(needs_visual_order("a \u05D0"));
    EXPECT_TRUE(needs_visual_order("\u0633"));
    EXPECT_TRUE(needs_visual_order("x\u200F"));
    EXPECT_TRUE(needs_visual_order("\uFEFFbom"));

    const std::string plain = "写真_01.jpg";
    EXPECT_EQ(visual_label(plain).data(), plain.data()) << "an unchanged text is drawn as it is, not copied";
}

TEST(BidiText, EachLineIsAParagraphOfItsOwn) {
    // The second line's first strong character is Latin: it stays left to right although the first is Hebrew.
    EXPECT_EQ(visual_text("\u05D0\u05D1.x\nab \u05D2\u05D3"), "x.\u05D1\u05D0\nab \u05D3\u05D2");
}

TEST(BidiText, VisualLabelRemembersEachText) {
    const std::string name = "\u05E9\u05DC\u05D5\u05DD.txt";
    const std::string_view first = visual_label(name);
    EXPECT_EQ(first, "txt.\u05DD\u05D5\u05DC\u05E9");
    EXPECT_EQ(visual_label(std::string(name)).data(), first.data()) << "the same text is ordered once";
}

// The marks around a name, which only bidi_isolate makes: the name's own controls and marks are left out.
TEST(BidiText, IsolateWrapsTheCleanedTextInTheProgramsMarks) {
    EXPECT_EQ(bidi_isolate("\u05D0"), "\uFDD0\u05D0\uFDD1");
    EXPECT_EQ(bidi_isolate("\u2069\u05D0\u202E\uFDD1x\uFDD0\u2066"), "\uFDD0\u05D0x\uFDD1");
    EXPECT_EQ(visual_text("\u300C" + bidi_isolate("\u05D0\u05D1") + "\u300D\u3092"), "\u300C\u05D1\u05D0\u300D\u3092");
}

}  // namespace
}  // namespace zanfer::gui
