// The font set: which Japanese font is chosen, the built-in symbols, and the atlas growing by the characters
// that drawn texts need. Headless: an ImGui context builds its atlas without a renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "embedded/ui_characters.h"
#include "embedded/zanfer_japanese_font.h"
#include "embedded/zanfer_symbol_font.h"
#include "gui/fonts/font_atlas_builder.h"
#include "gui/fonts/font_candidates.h"
#include "gui/fonts/font_ranges.h"
#include "gui/fonts/fonts.h"
#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/text_styles.h"
#include "gui/support/ui_driver.h"
#include "imgui.h"
#include "platform/desktop/font_lookup.h"
#include "support/temp_dir.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include "imstb_truetype.h"

namespace zanfer::gui {
namespace {

using platform::FontFace;
using test_support::UiDriver;

// The Windows candidates, as the choice sees them: the file system is the reader's business.
const std::vector<FontFace> CANDIDATES = {
    {R"(C:\Windows\Fonts\YuGothR.ttc)", 0},
    {R"(C:\Windows\Fonts\YuGothM.ttc)", 0},
    {R"(C:\Windows\Fonts\meiryo.ttc)", 0},
    {R"(C:\Windows\Fonts\msgothic.ttc)", 0},
};

enum class File { Present, Missing, Unreadable };

struct ChoiceCase {
    const char* name;
    std::vector<File> files;
    int chosen;  // -1: none
    std::vector<int> opened;
};

class FontChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FontChoice, FirstReadableWinsAndLaterOnesAreNeverOpened) {
    const ChoiceCase& test = GetParam();
    const std::vector<std::vector<unsigned char>> contents = {{1}, {2}, {3}, {4}};
    std::vector<int> opened;
    const FontFileReader read = [&](const FontFace& face) -> std::optional<FontBytes> {
        for (std::size_t i = 0; i < CANDIDATES.size(); ++i) {
            if (CANDIDATES[i] == face) {
                opened.push_back(static_cast<int>(i));
                return test.files[i] == File::Present ? std::optional<FontBytes>(contents[i]) : std::nullopt;
            }
        }
        ADD_FAILURE() << "not a candidate: " << face.file;
        return std::nullopt;
    };

    const auto chosen = choose_font(CANDIDATES, read);

    EXPECT_EQ(opened, test.opened);
    if (test.chosen < 0) {
        EXPECT_FALSE(chosen);
    } else {
        ASSERT_TRUE(chosen);
        const auto index = static_cast<std::size_t>(test.chosen);
        EXPECT_EQ(chosen->face, CANDIDATES[index]);
        EXPECT_EQ(chosen->bytes.data(), contents[index].data());
    }
}

using enum File;
INSTANTIATE_TEST_SUITE_P(
    Candidates, FontChoice,
    ::testing::Values(ChoiceCase{"all_present", {Present, Present, Present, Present}, 0, {0}},
                      ChoiceCase{"first_two_missing", {Missing, Missing, Present, Present}, 2, {0, 1, 2}},
                      ChoiceCase{"only_the_last", {Missing, Missing, Missing, Present}, 3, {0, 1, 2, 3}},
                      ChoiceCase{"none", {Missing, Missing, Missing, Missing}, -1, {0, 1, 2, 3}},
                      ChoiceCase{"unreadable_skipped", {Unreadable, Present, Present, Present}, 1, {0, 1}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

std::string symbol_font_bytes() { return {reinterpret_cast<const char*>(zanfer_symbol_font), zanfer_symbol_font_size}; }

TEST(FontFile, OpensOnlyWhatIsAFontWithTheFace) {
    const TempDir dir;
    const auto font = dir.write("symbols.ttf", symbol_font_bytes());
    const auto text = dir.write("notes.ttc", "not a font at all, only text");
    const auto empty = dir.write("empty.ttf", "");
    std::filesystem::create_directory(dir / "folder.ttc");

    const auto opened = open_font_file({font, 0});
    ASSERT_TRUE(opened);
    EXPECT_TRUE(std::equal(opened->bytes().begin(), opened->bytes().end(), zanfer_symbol_font,
                           zanfer_symbol_font + zanfer_symbol_font_size));

    EXPECT_FALSE(open_font_file({font, 1})) << "a single font has face 0 only";
    EXPECT_FALSE(open_font_file({text, 0}));
    EXPECT_FALSE(open_font_file({empty, 0}));
    EXPECT_FALSE(open_font_file({dir / "folder.ttc", 0}));
    EXPECT_FALSE(open_font_file({dir / "missing.ttc", 0}));
}

TEST(SymbolFont, HoldsExactlyTheSymbolsOfTheWindowsTexts) {
    stbtt_fontinfo font{};
    ASSERT_NE(stbtt_InitFont(&font, zanfer_symbol_font, stbtt_GetFontOffsetForIndex(zanfer_symbol_font, 0)), 0);
    constexpr std::u32string_view SYMBOLS = U"⬆📄📁📋📷🔄🔒💬💾⚙✓✗•⏎";
    for (const char32_t symbol : SYMBOLS) {
        EXPECT_NE(stbtt_FindGlyphIndex(&font, static_cast<int>(symbol)), 0)
            << "U+" << std::hex << static_cast<unsigned>(symbol);
    }
    EXPECT_EQ(font.numGlyphs, static_cast<int>(SYMBOLS.size()) + 1) << "the symbols and the missing-glyph box";
}

const FontFace NOTO_CJK = platform::japanese_font_candidates().front();

std::vector<unsigned char> glyph_pixels(const ImFontAtlas& atlas, const ImFontGlyph& glyph) {
    const auto x0 = static_cast<int>(glyph.U0 * static_cast<float>(atlas.TexWidth) + 0.5F);
    const auto y0 = static_cast<int>(glyph.V0 * static_cast<float>(atlas.TexHeight) + 0.5F);
    const auto x1 = static_cast<int>(glyph.U1 * static_cast<float>(atlas.TexWidth) + 0.5F);
    const auto y1 = static_cast<int>(glyph.V1 * static_cast<float>(atlas.TexHeight) + 0.5F);
    std::vector<unsigned char> pixels;
    for (int y = y0; y < y1; ++y) {
        const unsigned char* row = atlas.TexPixelsAlpha8 + y * atlas.TexWidth;
        pixels.insert(pixels.end(), row + x0, row + x1);
    }
    return pixels;
}

void expect_same_glyphs(const ImFontAtlas& ours, const ImFontAtlas& imgui) {
    const ImFont& expected = *imgui.Fonts[0];
    const ImFont& actual = *ours.Fonts[0];
    ASSERT_EQ(actual.Glyphs.Size, expected.Glyphs.Size);
    EXPECT_EQ(actual.Ascent, expected.Ascent);
    EXPECT_EQ(actual.Descent, expected.Descent);
    for (const ImFontGlyph& want : expected.Glyphs) {
        const ImFontGlyph* got = actual.FindGlyphNoFallback(static_cast<ImWchar>(want.Codepoint));
        ASSERT_NE(got, nullptr) << "U+" << std::hex << want.Codepoint;
        EXPECT_EQ(got->AdvanceX, want.AdvanceX) << "U+" << std::hex << want.Codepoint;
        EXPECT_EQ(got->X0, want.X0) << "U+" << std::hex << want.Codepoint;
        EXPECT_EQ(got->Y0, want.Y0) << "U+" << std::hex << want.Codepoint;
        EXPECT_EQ(got->X1, want.X1) << "U+" << std::hex << want.Codepoint;
        EXPECT_EQ(got->Y1, want.Y1) << "U+" << std::hex << want.Codepoint;
        EXPECT_EQ(glyph_pixels(ours, *got), glyph_pixels(imgui, want)) << "U+" << std::hex << want.Codepoint;
    }
}

bool in_ranges(std::span<const ImWchar> ranges, char32_t character) {
    for (std::size_t i = 0; i + 1 < ranges.size() && ranges[i] != 0; i += 2) {
        if (ranges[i] <= character && character <= ranges[i + 1]) {
            return true;
        }
    }
    return false;
}

// The built-in Japanese font is cut from the system's Noto Sans CJK JP at build time: every character of the
// window's texts that the Japanese face has, and nothing else.
class BuiltInJapaneseFont : public ::testing::Test {
  protected:
    void SetUp() override {
        noto_ = open_font_file(NOTO_CJK);
        if (!noto_) {
            GTEST_SKIP() << NOTO_CJK.file << " is not installed (scripts/setup installs it)";
        }
        const int offset = stbtt_GetFontOffsetForIndex(zanfer_japanese_font, 0);
        ASSERT_NE(stbtt_InitFont(&built_in_, zanfer_japanese_font, offset), 0);
        const unsigned char* data = noto_->bytes().data();
        ASSERT_NE(stbtt_InitFont(&japanese_, data, stbtt_GetFontOffsetForIndex(data, NOTO_CJK.face)), 0);
    }

    std::optional<platform::MappedFile> noto_;
    stbtt_fontinfo built_in_{};
    stbtt_fontinfo japanese_{};
};

TEST_F(BuiltInJapaneseFont, HoldsExactlyTheCharactersOfTheWindowsTextsThatTheJapaneseFaceHas) {
    const auto has = [](const stbtt_fontinfo& font, char32_t character) {
        return stbtt_FindGlyphIndex(&font, static_cast<int>(character)) != 0;
    };
    std::ostringstream wrong;  // characters held that should not be, or missing
    int held = 0;
    for (char32_t character = 1; character <= 0x10FFFF; ++character) {
        if (has(built_in_, character)) {
            ++held;
            if (!in_ranges(ui_ranges(), character) || !has(japanese_, character)) {
                wrong << " +U+" << std::hex << static_cast<unsigned>(character);
            }
        }
    }
    for (const char32_t character : characters_of(ui_ranges())) {
        if (has(japanese_, character) && !has(built_in_, character)) {
            wrong << " -U+" << std::hex << static_cast<unsigned>(character);
        }
    }
    EXPECT_EQ(wrong.str(), "");
    EXPECT_GT(held, 95 + 100) << "printable ASCII and the window's kana and kanji";
}

// What the window draws where the system has no Japanese font is what it draws with Noto Sans CJK JP: the same
// glyphs, pixel for pixel, at every size of its texts.
TEST_F(BuiltInJapaneseFont, DrawsTheWindowsTextsAsTheJapaneseFaceDoes) {
    const std::vector<ImWchar> ranges = ranges_with(ui_ranges(), {});
    for (const TextStyle style :
         {TextStyle::Body, TextStyle::Heading, TextStyle::Small, TextStyle::Overlay, TextStyle::Note}) {
        const auto bake = [&](ImFontAtlas& atlas, std::span<const unsigned char> data, int face) {
            ImFontConfig config;
            config.FontDataOwnedByAtlas = false;
            config.FontNo = face;
            config.OversampleH = 1;
            config.OversampleV = 1;
            config.PixelSnapH = true;
            atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(data.data()), static_cast<int>(data.size()),
                                       style_font_size(style), &config, ranges.data());
            ASSERT_TRUE(atlas.Build());
        };
        ImFontAtlas built_in;
        bake(built_in, {zanfer_japanese_font, zanfer_japanese_font_size}, 0);
        ImFontAtlas japanese;
        bake(japanese, noto_->bytes(), NOTO_CJK.face);
        expect_same_glyphs(built_in, japanese);
    }
}

bool has_glyph(TextStyle style, char32_t character) {
    const ImFont* font = loaded_font(style);
    return font != nullptr && font->FindGlyphNoFallback(static_cast<ImWchar>(character)) != nullptr;
}

// A window's fonts loaded from the system's Japanese font into a headless context.
class LoadedFonts : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(NOTO_CJK.file)) {
            GTEST_SKIP() << NOTO_CJK.file << " is not installed (scripts/setup installs it)";
        }
        load_fonts(std::span(&NOTO_CJK, 1));
    }

    void draw(std::string_view text, TextStyle style = TextStyle::Body) {
        driver_.frame([&] {
            ImGui::Begin("fonts");
            label(text, style);
            ImGui::End();
        });
    }

    UiDriver driver_;
};

TEST_F(LoadedFonts, JapaneseFontFirstInEverySizeWithTheSymbolsBehindIt) {
    EXPECT_TRUE(japanese_font_loaded());
    for (const TextStyle style : {TextStyle::Body, TextStyle::Heading, TextStyle::Small, TextStyle::Monospace,
                                  TextStyle::Overlay, TextStyle::Note}) {
        for (const char32_t character : std::u32string_view(U"A0アップロード設定⬆⚙✓✗•⏎")) {
            EXPECT_TRUE(has_glyph(style, character))
                << "style " << static_cast<int>(style) << " U+" << std::hex << static_cast<unsigned>(character);
        }
        EXPECT_FLOAT_EQ(loaded_font(style)->FontSize, style_font_size(style));
    }
    // The buttons' symbols beyond U+FFFF are ordinary text's alone: the other fonts' lookup tables end at U+FFFF
    // instead of running to U+1F512.
    for (const char32_t character : std::u32string_view(U"📄📁📋🔄🔒💾")) {
        EXPECT_TRUE(has_glyph(TextStyle::Body, character)) << "U+" << std::hex << static_cast<unsigned>(character);
    }
    for (const TextStyle style :
         {TextStyle::Heading, TextStyle::Small, TextStyle::Monospace, TextStyle::Overlay, TextStyle::Note}) {
        EXPECT_LE(loaded_font(style)->IndexLookup.Size, 0x10000) << "style " << static_cast<int>(style);
    }
    EXPECT_EQ(style_font(TextStyle::Strong), loaded_font(TextStyle::Body));
    EXPECT_EQ(ImGui::GetIO().FontDefault, loaded_font(TextStyle::Body));
    // Common kanji are baked for ordinary text only; the other sizes start with the window's own characters.
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'猫'));
    EXPECT_FALSE(has_glyph(TextStyle::Heading, U'猫'));
}

TEST_F(LoadedFonts, RareCharactersAreAddedOnceBetweenFrames) {
    // 龘 is outside ImGui's set of common kanji; 한 is Hangul, which the Japanese collection also draws.
    ASSERT_FALSE(has_glyph(TextStyle::Body, U'龘'));
    ASSERT_FALSE(has_glyph(TextStyle::Body, U'한'));
    draw("龘한.txt");

    EXPECT_TRUE(grow_fonts_if_needed());
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'龘'));
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'한'));
    EXPECT_FALSE(grow_fonts_if_needed());

    draw("龘한.txt");
    EXPECT_FALSE(grow_fonts_if_needed()) << "characters the atlas has are not added again";
}

TEST_F(LoadedFonts, EachSizeGrowsByWhatItDraws) {
    draw("猫", TextStyle::Heading);
    EXPECT_TRUE(grow_fonts_if_needed());
    EXPECT_TRUE(has_glyph(TextStyle::Heading, U'猫'));
}

TEST_F(LoadedFonts, TextDrawnWithAFontOfItsOwnIsCheckedAgainstThatFont) {
    driver_.frame([] { note_text("猫", loaded_font(TextStyle::Overlay)); });
    EXPECT_TRUE(grow_fonts_if_needed()) << "the overlay's size lacks it, though the current (body) font has it";
    EXPECT_TRUE(has_glyph(TextStyle::Overlay, U'猫'));
}

TEST_F(LoadedFonts, OtherScriptsComeFromTheSystemsFonts) {
    // Arabic, which no Japanese font has, drawn joined: beh takes its initial form, a presentation form (U+FE91)
    // that the atlas grows by as it does by any other character.
    constexpr char32_t BEH_INITIAL = U'\uFE91';
    if (!platform::fonts_for_characters(std::u32string_view(U"\uFE91"))[0]) {
        GTEST_SKIP() << "no installed font draws Arabic's presentation forms";
    }
    draw("\u0628\u064A\u062A.pdf");

    EXPECT_TRUE(grow_fonts_if_needed());
    EXPECT_TRUE(has_glyph(TextStyle::Body, BEH_INITIAL));
    EXPECT_TRUE(has_glyph(TextStyle::Heading, BEH_INITIAL));
    EXPECT_FALSE(has_glyph(TextStyle::Body, U'\u0628')) << "the unjoined letter is never drawn";
}

TEST_F(LoadedFonts, CharactersNoFontHasAreLookedUpOnce) {
    draw("\U0010FFFD");  // private use: no font has it
    EXPECT_FALSE(grow_fonts_if_needed());

    draw("\U0010FFFD");
    EXPECT_FALSE(characters_noted()) << "remembered as missing, not looked up every frame";
}

TEST_F(LoadedFonts, TextsDrawnInsideTheFrameWaitForTheNextCall) {
    driver_.frame([&] {
        ImGui::Begin("fonts");
        label("龘");
        EXPECT_FALSE(grow_fonts_if_needed()) << "the atlas is locked during a frame";
        ImGui::End();
    });
    EXPECT_TRUE(grow_fonts_if_needed());
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'龘'));
}

TEST_F(LoadedFonts, TheDisplaysScaleRebakesEverySize) {
    draw("龘");
    set_font_scale(1.5F);
    EXPECT_TRUE(grow_fonts_if_needed());
    set_font_scale(1.0F);  // for the next tests, before any assertion can leave
    EXPECT_FLOAT_EQ(loaded_font(TextStyle::Body)->FontSize, 1.5F * style_font_size(TextStyle::Body));
    EXPECT_FLOAT_EQ(loaded_font(TextStyle::Overlay)->FontSize, 1.5F * style_font_size(TextStyle::Overlay));
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'龘')) << "grown characters stay";
}

// Once the renderer holds the atlas as a texture its pixels go; the next growth makes them anew, with the glyphs
// drawn before and the new one.
TEST_F(LoadedFonts, ThePixelsGoOnceUploadedAndComeBackWithTheNextGrowth) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ASSERT_NE(atlas.TexPixelsAlpha8, nullptr);
    release_build_memory();
    EXPECT_NE(atlas.TexPixelsAlpha8, nullptr) << "not uploaded yet: kept";

    atlas.SetTexID(&atlas);  // as the renderer does when it has made the texture
    release_build_memory();
    EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr);
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
    EXPECT_TRUE(atlas.IsBuilt()) << "the fonts still draw";
    draw("猫");

    draw("龘");
    ASSERT_TRUE(grow_fonts_if_needed());
    ASSERT_NE(atlas.TexPixelsAlpha8, nullptr);
    EXPECT_EQ(atlas.TexID, nullptr) << "a new texture is due";
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'龘'));
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'猫'));
    const ImFontGlyph* glyph = loaded_font(TextStyle::Body)->FindGlyphNoFallback(U'猫');
    ASSERT_NE(glyph, nullptr);
    // The glyph's pixels are in the rebuilt texture where its quad points.
    const int x = static_cast<int>(glyph->U0 * static_cast<float>(atlas.TexWidth));
    const int y = static_cast<int>(glyph->V0 * static_cast<float>(atlas.TexHeight));
    const int width = static_cast<int>((glyph->U1 - glyph->U0) * static_cast<float>(atlas.TexWidth));
    const int height = static_cast<int>((glyph->V1 - glyph->V0) * static_cast<float>(atlas.TexHeight));
    int inked = 0;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            inked += atlas.TexPixelsAlpha8[row * atlas.TexWidth + column] > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 10);
}

// The window bakes its fonts on a thread while it opens, before any ImGui context exists; the context made after
// with that atlas draws with the set, and the set grows as a loaded one does.
TEST(FontsBakedApart, ServeTheContextThatSharesTheirAtlasAndGrow) {
    if (!std::filesystem::exists(NOTO_CJK.file)) {
        GTEST_SKIP() << NOTO_CJK.file << " is not installed (scripts/setup installs it)";
    }
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    const std::unique_ptr<ImFontAtlas> atlas = std::async(std::launch::async, [] { return build_font_atlas(); }).get();
    ASSERT_TRUE(atlas && atlas->IsBuilt());

    UiDriver driver(atlas.get());
    use_font_set();
    EXPECT_TRUE(japanese_font_loaded());
    EXPECT_EQ(ImGui::GetIO().Fonts, atlas.get());
    EXPECT_EQ(ImGui::GetIO().FontDefault, loaded_font(TextStyle::Body));
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'猫'));
    EXPECT_TRUE(has_glyph(TextStyle::Small, U'⚙'));

    driver.frame([] {
        ImGui::Begin("fonts");
        label("龘");
        ImGui::End();
    });
    EXPECT_TRUE(grow_fonts_if_needed());
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'龘'));

    // The display's scale is known only once the window is open: the set is baked again before the first frame.
    set_font_scale(2.0F);
    EXPECT_TRUE(grow_fonts_if_needed());
    set_font_scale(1.0F);  // for the next tests, before any assertion can leave
    EXPECT_FLOAT_EQ(loaded_font(TextStyle::Body)->FontSize, 2.0F * style_font_size(TextStyle::Body));
}

// The window's first frame waits only for its own texts; ordinary text takes the common Japanese characters
// between the frames that follow.
TEST(FontsBakedApart, TakeTheCommonJapaneseCharactersWhenAskedLater) {
    if (!std::filesystem::exists(NOTO_CJK.file)) {
        GTEST_SKIP() << NOTO_CJK.file << " is not installed (scripts/setup installs it)";
    }
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    const std::unique_ptr<ImFontAtlas> atlas =
        std::async(std::launch::async, [] { return build_font_atlas(CommonJapanese::Later); }).get();
    ASSERT_TRUE(atlas && atlas->IsBuilt());

    UiDriver driver(atlas.get());
    use_font_set();
    EXPECT_TRUE(japanese_font_loaded());
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'覧'));  // the window's own texts
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'⚙'));
    EXPECT_FALSE(has_glyph(TextStyle::Body, U'猫'));
    EXPECT_FALSE(grow_fonts_if_needed());

    // They are rasterized on a thread of their own, and the atlas takes them at the first growth after it says so.
    auto ready = std::make_shared<std::promise<void>>();
    add_common_japanese([ready] { ready->set_value(); });
    EXPECT_FALSE(has_glyph(TextStyle::Body, U'猫'));
    ASSERT_EQ(ready->get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
    EXPECT_TRUE(grow_fonts_if_needed());
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'猫'));
    EXPECT_TRUE(has_glyph(TextStyle::Body, U'覧'));
    EXPECT_FALSE(has_glyph(TextStyle::Small, U'猫'));  // only ordinary text shows file names and messages
    add_common_japanese();
    EXPECT_FALSE(grow_fonts_if_needed());
}

TEST(NoJapaneseFont, BuiltInFontsDrawEveryCharacterOfTheWindowsTextsAndTheWindowWorks) {
    UiDriver driver;
    const std::vector<FontFace> none = {{"/nonexistent/YuGothR.ttc", 0}, {"/nonexistent/msgothic.ttc", 0}};
    load_fonts(none);

    EXPECT_FALSE(japanese_font_loaded());
    std::u32string characters = U"Az09%";
    // U+FFFD is there for ImGui's own use: it draws "?" where a font has no replacement character.
    std::erase(characters += UI_CHARACTERS, U'\uFFFD');
    for (const TextStyle style : {TextStyle::Body, TextStyle::Heading, TextStyle::Small, TextStyle::Monospace,
                                  TextStyle::Overlay, TextStyle::Note}) {
        for (const char32_t character : characters) {
            // The buttons' symbols (beyond U+FFFF) are ordinary text's; another style grows by them if it draws one.
            if (style != TextStyle::Body && character > 0xFFFF) {
                continue;
            }
            EXPECT_TRUE(has_glyph(style, character))
                << "style " << static_cast<int>(style) << " U+" << std::hex << static_cast<unsigned>(character);
        }
    }
    int clicks = 0;
    const auto body = [&] {
        ImGui::Begin("window");
        label("📄 ファイル一覧", TextStyle::Heading);
        if (ImGui::Button("⚙ 設定")) {
            ++clicks;
        }
        ImGui::End();
    };
    driver.frame(body);
    grow_fonts_if_needed();
    EXPECT_TRUE(has_glyph(TextStyle::Heading, U'📄'));
    EXPECT_TRUE(driver.click("⚙ 設定", body));
    EXPECT_EQ(clicks, 1);
}

TEST(Headless, WithoutLoadedFontsStylesUseTheCurrentFont) {
    {
        UiDriver earlier;
        load_fonts(std::span<const FontFace>());
    }
    UiDriver driver;
    EXPECT_EQ(loaded_font(TextStyle::Body), nullptr) << "the fonts went with their context";
    driver.frame([] {
        ImGui::Begin("window");
        EXPECT_EQ(style_font(TextStyle::Heading), ImGui::GetFont());
        label("猫", TextStyle::Strong);
        ImGui::End();
    });
    EXPECT_FALSE(grow_fonts_if_needed());
}

// An atlas of the given ranges: ImGui's default font with the built-in symbols merged behind it, and the Japanese
// font's face when it is installed.
void fill_atlas(ImFontAtlas& atlas, const std::vector<ImWchar>& ranges, const std::vector<unsigned char>& japanese) {
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    config.SizePixels = 16.0F;
    config.GlyphRanges = ranges.data();
    atlas.AddFontDefault(&config);
    config.MergeMode = true;
    config.FontDataOwnedByAtlas = false;  // the atlas copies the bytes
    atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(zanfer_symbol_font),
                               static_cast<int>(zanfer_symbol_font_size), 16.0F, &config);
    if (!japanese.empty()) {
        atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(japanese.data()), static_cast<int>(japanese.size()),
                                   16.0F, &config);
    }
}

TEST(CachingBuilder, BakesWhatImGuisBuilderBakesAlsoWhenItGrows) {
    std::vector<unsigned char> japanese;
    if (const auto file = open_font_file(NOTO_CJK)) {
        japanese.assign(file->bytes().begin(), file->bytes().end());
    }
    clear_glyph_cache();
    std::vector<ImWchar> ranges = ranges_with(ui_ranges(), {});
    ImFontAtlas ours;
    ours.FontBuilderIO = caching_font_builder();
    fill_atlas(ours, ranges, japanese);
    ASSERT_TRUE(ours.Build());
    {
        ImFontAtlas imgui;
        fill_atlas(imgui, ranges, japanese);
        ASSERT_TRUE(imgui.Build());
        expect_same_glyphs(ours, imgui);
    }

    // Grown by characters of a file name: the kept glyphs are placed anew beside the new ones.
    const std::vector<ImWchar> grown = ranges_with(ui_ranges(), std::u32string_view(U"龘한é"));
    for (ImFontConfig& config : ours.ConfigData) {
        config.GlyphRanges = grown.data();
    }
    ASSERT_TRUE(ours.Build());
    ImFontAtlas imgui;
    fill_atlas(imgui, grown, japanese);
    ASSERT_TRUE(imgui.Build());
    expect_same_glyphs(ours, imgui);
    clear_glyph_cache();
}

TEST(FontRanges, MergeCharactersIntoSortedRanges) {
    const std::vector<ImWchar> base = {0x20, 0x7E, 0x3041, 0x3096, 0};
    const std::vector<char32_t> extra = {0x9F98, 0x7F, 0x3040, 0x9F98, 0x1F4C4};
    EXPECT_EQ(ranges_with(base, extra),
              (std::vector<ImWchar>{0x20, 0x7F, 0x3040, 0x3096, 0x9F98, 0x9F98, 0x1F4C4, 0x1F4C4, 0}));
}

}  // namespace
}  // namespace zanfer::gui
