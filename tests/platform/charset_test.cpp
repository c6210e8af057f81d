/*
 * Checks conversion to UTF-8 from encodings given by their canonical web names, and that other
 * names give nullopt, not an empty string.
 */
#include "platform/text/charset.h"

#include <gtest/gtest.h>

namespace zanfer::platform {
namespace {

TEST(Charset, ConvertsByWebEncodingName) {
    EXPECT_EQ(convert_to_utf8("\x82\xA0", "Shift_JIS"), "\xE3\x81\x82");
    EXPECT_EQ(convert_to_utf8("", "windows-1252"), "");
}

TEST(Charset, GivesNothingForEncodingsItDoesNotKnow) {
    // Labels are resolved before this point; only canonical names are accepted.
    EXPECT_EQ(convert_to_utf8("a", "sjis"), std::nullopt);
    EXPECT_EQ(convert_to_utf8("a", "UTF-8"), std::nullopt);
}

// 0xE9 is "é" in windows-1252 and two bytes in UTF-8, so 100000 bytes must become 200000.
TEST(Charset, LongInputIsConvertedWhole) {
    const std::string input(100000, '\xE9');
    const auto output = convert_to_utf8(input, "windows-1252");
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->size(), 2 * input.size());
    EXPECT_EQ(output->substr(output->size() - 2), "\xC3\xA9");
}

}  // namespace
}  // namespace zanfer::platform
