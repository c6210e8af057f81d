// The ways into a paste in whole frames drawn headless: the upload tab's "📋 クリップボードから" and Ctrl+V, which a
// text field with the keyboard keeps for itself; and the question before files named by the clipboard's text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/support/app_harness.h"
#include "gui/views/view_text.h"
#include "platform/files/path_text.h"

namespace zanfer::test_support {
namespace {

// Replaces the app's clipboard reader with a fake, so the tests decide what a paste finds. The
// fixture's fake counts its calls and returns an empty Paste, which tells a paste that ran from
// one that did not. Where a paste is expected, a click or key press starts it, frames are drawn
// until the state shows the answer, and only then are the counter, the status line or the question
// checked. The last test swaps in a reader that returns files.
class PasteInput : public ::testing::Test {
  protected:
    PasteInput() {
        harness_.app().use_clipboard_reader([this](std::uint64_t /*cap*/) {
            ++reads_;
            return platform::Paste{};
        });
    }

    // Frames until the paste's answer has been applied.
    bool answered() {
        // The flag is also false when no paste was ever started, so this means something only
        // right after the click or key press; reads_ then proves that a read took place.
        return harness_.frames_until([this] { return !harness_.app().state().reading_clipboard; });
    }

    AppHarness harness_;
    std::atomic<int> reads_{0};
};

TEST_F(PasteInput, TheButtonSitsBesideThePickerAndPastes) {
    harness_.frame();
    const auto pick = harness_.driver().find("📁 ファイルを選択");
    const auto paste = harness_.driver().find("📋 クリップボードから");
    ASSERT_TRUE(pick && paste);
    EXPECT_GT(paste->min.x, pick->max.x) << "after the picker's button, on its row";
    EXPECT_EQ(paste->min.y, pick->min.y);

    ASSERT_TRUE(harness_.driver().click("📋 クリップボードから", harness_.body()));
    ASSERT_TRUE(answered());
    EXPECT_EQ(reads_, 1);
    EXPECT_EQ(harness_.app().state().status.text, "クリップボードにファイルも画像もありません");
}

TEST_F(PasteInput, CtrlVPastesOnEitherTab) {
    harness_.frame();
    // The trailing true holds Ctrl down; the press further below leaves it out and so sends a
    // plain V.
    harness_.driver().press_key(ImGuiKey_V, harness_.body(), true);
    ASSERT_TRUE(answered());
    EXPECT_EQ(reads_, 1);

    harness_.app().select_files_tab();
    harness_.frame();
    harness_.driver().press_key(ImGuiKey_V, harness_.body(), true);
    ASSERT_TRUE(answered());
    EXPECT_EQ(reads_, 2);

    harness_.driver().press_key(ImGuiKey_V, harness_.body());
    // No state change marks a paste that must not happen, so the frames are left to settle before
    // the count is compared.
    harness_.settle();
    EXPECT_EQ(reads_, 2) << "V alone types nothing and pastes nothing";
}

TEST_F(PasteInput, ATextFieldWithTheKeyboardTakesCtrlVItself) {
    harness_.frame();
    // Typing is what gives the field the keyboard; without it the Ctrl+V below would paste as in
    // the test above.
    ASSERT_TRUE(harness_.driver().type_into("##upload_comment", "x", harness_.body()));
    harness_.driver().press_key(ImGuiKey_V, harness_.body(), true);
    harness_.settle();
    EXPECT_EQ(reads_, 0);
    EXPECT_FALSE(harness_.app().state().reading_clipboard);
}

// Seven files named by text: the question counts them, lists the first five by their paths and counts the rest;
// only "アップロード" sends them, "キャンセル" and the window's close send nothing.
TEST_F(PasteInput, TextNamingFilesIsAskedAboutFirst) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i <= 7; ++i) {
        files.push_back(harness_.dir().write("named-" + std::to_string(i) + ".txt", "x"));
    }
    // Takes the place of the counting reader, so reads_ plays no part here. The list is captured
    // by value, and each of the three pastes returns the same seven files.
    harness_.app().use_clipboard_reader([files](std::uint64_t /*cap*/) {
        platform::Paste paste;
        paste.files = files;
        paste.files_from = platform::FileSource::text;
        return paste;
    });
    enum class Answer { upload, cancel, close };
    const struct {
        const char* what;
        Answer answer;
        std::size_t uploads;
    } answers[] = {
        {"キャンセル", Answer::cancel, 0}, {"the close button", Answer::close, 0}, {"アップロード", Answer::upload, 7}};
    // The uploading row has to stay last: each pass expects no POST before its answer, and nothing
    // in the loop clears the requests of the pass before.
    for (const auto& row : answers) {
        SCOPED_TRACE(row.what);
        harness_.frame();
        ASSERT_TRUE(harness_.driver().click("📋 クリップボードから", harness_.body()));
        ASSERT_TRUE(harness_.frames_until([this] { return harness_.app().state().paste_confirm.has_value(); }));
        harness_.frame();
        auto& driver = harness_.driver();
        EXPECT_TRUE(driver.seen("クリップボードの 7 件のファイルをアップロードしますか？"));
        // Indices 0 to 4 must be drawn and 5 and 6 must not, which leaves 7 - 5 = 2 for the "ほか 2
        // 件" line.
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(driver.seen(gui::pasted_path_line(platform::path_text(files[i]))), i < 5) << files[i];
        }
        EXPECT_TRUE(driver.seen("ほか 2 件"));
        EXPECT_TRUE(harness_.requests("POST").empty());

        if (row.answer == Answer::close) {
            ASSERT_TRUE(driver.close_window("アップロードの確認", harness_.body()));
        } else {
            ASSERT_TRUE(driver.click(row.answer == Answer::upload ? "アップロード" : "キャンセル", harness_.body()));
        }
        harness_.settle();
        EXPECT_FALSE(harness_.app().state().paste_confirm);
        EXPECT_FALSE(driver.seen("ほか 2 件"));
        EXPECT_EQ(harness_.requests("POST").size(), row.uploads);
    }
}

}  // namespace
}  // namespace zanfer::test_support
