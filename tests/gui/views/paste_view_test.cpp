// The ways into a paste in whole frames drawn headless: the upload tab's "📋 クリップボードから" and Ctrl+V, which a
// text field with the keyboard keeps for itself.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "gui/support/app_harness.h"

namespace zanfer::testing {
namespace {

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
        // The flag is also false when no read was ever started, so a true result alone proves
        // nothing and the tests check reads_ as well.
        return harness_.frames_until([this] { return !harness_.app().reading_clipboard; });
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
    EXPECT_EQ(harness_.app().status, "クリップボードにファイルも画像もありません");
}

TEST_F(PasteInput, CtrlVPastesOnEitherTab) {
    harness_.frame();
    harness_.driver().press_key(ImGuiKey_V, harness_.body(), true);
    ASSERT_TRUE(answered());
    EXPECT_EQ(reads_, 1);

    harness_.app().select_files_tab();
    harness_.frame();
    harness_.driver().press_key(ImGuiKey_V, harness_.body(), true);
    ASSERT_TRUE(answered());
    EXPECT_EQ(reads_, 2);

    harness_.driver().press_key(ImGuiKey_V, harness_.body());
    // No read should start, so there is no answer to wait for before the count is checked.
    harness_.settle();
    EXPECT_EQ(reads_, 2) << "V alone types nothing and pastes nothing";
}

TEST_F(PasteInput, ATextFieldWithTheKeyboardTakesCtrlVItself) {
    harness_.frame();
    // Typing leaves the keyboard with the comment field, so the Ctrl+V that follows belongs to it
    // and the reader is not called.
    ASSERT_TRUE(harness_.driver().type_into("##upload_comment", "x", harness_.body()));
    harness_.driver().press_key(ImGuiKey_V, harness_.body(), true);
    harness_.settle();
    EXPECT_EQ(reads_, 0);
    EXPECT_FALSE(harness_.app().reading_clipboard);
}

}  // namespace
}  // namespace zanfer::testing
