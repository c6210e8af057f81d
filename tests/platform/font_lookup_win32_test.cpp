// The system's font fallback (DirectWrite) names font files for characters that the window's own fonts lack.
// Under Wine the system's fonts include this machine's, among them Debian's Noto Sans CJK (scripts/setup), whose
// faces draw Hangul and kanji.
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "platform/desktop/font_lookup.h"
#include "platform/files/mapped_file.h"

namespace zanfer::platform {
namespace {

TEST(FontLookupWin32, NamesAFontFileAndFaceForEachCharacterASystemFontHas) {
    constexpr std::u32string_view CHARACTERS = U"한猫\U0010FFFD";  // Hangul, a kanji, private use
    const auto faces = fonts_for_characters(CHARACTERS);

    ASSERT_EQ(faces.size(), CHARACTERS.size());
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(faces[i]) << "U+" << std::hex << static_cast<unsigned>(CHARACTERS[i]);
        EXPECT_TRUE(std::filesystem::is_regular_file(faces[i]->file)) << faces[i]->file;
        EXPECT_TRUE(MappedFile::open(faces[i]->file)) << faces[i]->file;
        EXPECT_GE(faces[i]->face, 0);
    }
    EXPECT_FALSE(faces[2]) << "no font has a private-use character";
    EXPECT_TRUE(fonts_for_characters({}).empty());
}

}  // namespace
}  // namespace zanfer::platform
